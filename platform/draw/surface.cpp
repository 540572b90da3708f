#include "platform/surface.h"
#include "platform/draw/units_impl.h"

#include <QGlyphRun>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <utility>

#include "platform/draw/glyph_cache_impl.h"
#include "platform/picture.h"
#include "platform/draw/picture_impl.h"
#include "platform/seams/seams.h"
#include "platform/draw/surface_impl.h"

namespace platform {
namespace {

QColor ToQColor(Colour c)
{
    return QColor(RedOf(c), GreenOf(c), BlueOf(c));
}

// A long run of drawing without a clear is folded into the base image.
constexpr std::size_t kMaxOps = 256;
constexpr std::size_t kMaxPlaces = 16;

// Calls f for each line of a text, CR LF ending a line; the last line may be empty.
template <class F>
void ForEachLine(std::string_view text, F&& f)
{
    for (;;) {
        const std::size_t end = text.find("\r\n");
        if (end == std::string_view::npos) {
            f(text);
            return;
        }
        f(text.substr(0, end));
        text.remove_prefix(end + 2);
    }
}

// Whether a character stands on its own in a line: it neither combines with its
// neighbours nor turns the direction of writing, so the line is as wide as its characters.
bool StandsAlone(char32_t c)
{
    return c < 0x0300 || (c >= 0x3000 && c < 0xA000) || (c >= 0xFF00 && c < 0xFFF0);
}

// The next character of UTF-8 text, or 0xFFFFFFFF where the text is not well formed.
char32_t NextCharacter(std::string_view text, std::size_t& at)
{
    const unsigned char lead = static_cast<unsigned char>(text[at++]);
    int more = lead < 0x80 ? 0 : lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
    if (more < 0)
        return 0xFFFFFFFF;
    char32_t c = more == 0 ? lead : lead & (0x3F >> more);
    for (; more > 0; --more) {
        if (at >= text.size() || (static_cast<unsigned char>(text[at]) & 0xC0) != 0x80)
            return 0xFFFFFFFF;
        c = (c << 6) | (static_cast<unsigned char>(text[at++]) & 0x3F);
    }
    return c;
}

// The width of a line: the sum of its characters' advances, as the glyphs are drawn
// without kerning; a line of other characters is laid out by the toolkit.
int TextAdvance(fonts::Id font, std::string_view text)
{
    int width = 0;
    for (std::size_t at = 0; at < text.size();) {
        const char32_t c = NextCharacter(text, at);
        if (!StandsAlone(c))
            return fonts::ResolveId(font).metrics.horizontalAdvance(
                fonts::MapText(fonts::KeyOf(font), std::string(text)));
        width += fonts::AdvanceOf(font, c);
    }
    return width;
}

// The line's glyphs, each at the sum of the advances before it, or none when the line
// needs more than that: characters of other fonts, marks that combine, writing from right
// to left, spacing in percent; the toolkit then lays it out. With kerning off this is the
// layout the toolkit makes, pixel for pixel; laying a line out costs several times as much
// as drawing it, and a face prints five lines.
std::vector<PlacedGlyph> PlaceGlyphs(fonts::Id font, std::string_view text)
{
    std::vector<PlacedGlyph> placed;
    placed.reserve(text.size());
    qreal x = 0;
    for (std::size_t at = 0; at < text.size();) {
        const char32_t c = NextCharacter(text, at);
        const glyphs::Character& character = glyphs::CharacterOf(font, c);
        if (c == 0xFFFFFFFF || !character.plain)
            return {};
        placed.push_back({character.glyph, x});
        x += character.advance;
    }
    return placed;
}

// A glyph's place in whole pixels and the fraction of a pixel beyond, in 64ths, as the
// toolkit rounds a place.
struct GlyphPlace {
    int x;
    int sixtyFourths;
};
GlyphPlace PlaceOf(int lineX, qreal glyphX)
{
    const int fixed = qRound(glyphX * 64);
    const int whole = fixed >= 0 ? fixed / 64 : -((63 - fixed) / 64);
    return GlyphPlace{lineX + whole, fixed - whole * 64};
}

// The line's glyphs placed and their ink found, once; false when the toolkit lays the
// line out or draws a glyph of it partly, so that its ink is not known pixel for pixel.
bool GlyphsInked(const TextOp& op)
{
    if (!op.glyphsMade) {
        op.glyphs = PlaceGlyphs(op.font, op.text);
        op.glyphsMade = true;
    }
    if (op.glyphs.empty())
        return false;
    for (PlacedGlyph& g : op.glyphs) {
        if (!g.ink)
            g.ink = &glyphs::InkOf(op.font, g.glyph, PlaceOf(op.x, g.x).sixtyFourths);
        if (!g.ink->plain)
            return false;
    }
    return true;
}

// The pixels that the glyphs from `from` up to (not including) `to` ink, or nothing when
// that is not known.
std::optional<QRect> InkOf(const TextOp& op, std::size_t from, std::size_t to)
{
    if (!GlyphsInked(op))
        return std::nullopt;
    const int baseline = op.y + fonts::ResolveId(op.font).ascent;
    QRect inked;
    for (std::size_t i = from; i < to && i < op.glyphs.size(); ++i) {
        const glyphs::Ink& ink = *op.glyphs[i].ink;
        if (ink.width > 0)
            inked |= QRect(PlaceOf(op.x, op.glyphs[i].x).x + ink.left, baseline + ink.top, ink.width, ink.height);
    }
    return inked;
}

// Room around a line of text for accents, marks, italic overhang and glyphs of other
// fonts that reach beyond its cells.
int TextRoom(fonts::Id font) { return 2 + fonts::KeyOf(font).pixelSize / 2; }

QRect TextRect(const TextOp& t, int fromX, int toX)
{
    const int room = TextRoom(t.font);
    const int lineHeight = std::max(fonts::ResolveId(t.font).lineHeight, fonts::KeyOf(t.font).pixelSize);
    return QRect(QPoint(fromX - room, t.y - room), QPoint(toX + room, t.y + lineHeight + room));
}

// The pixels a command may touch.
QRect RectOf(const DrawOp& op)
{
    struct {
        QRect operator()(const TextOp& t) const
        {
            // Where the glyphs' ink is known, just that: a changed digit or a creature's step
            // then redraws and sends a few pixels, not a margin round them.
            if (!t.inkedKnown) {
                t.inked = InkOf(t, 0, SIZE_MAX);
                t.inkedKnown = true;
            }
            return t.inked ? *t.inked : TextRect(t, t.x, t.x + t.width);
        }
        QRect operator()(const LineOp& l) const
        {
            return QRect(QPoint(std::min(l.x0, l.x1) - l.width, std::min(l.y0, l.y1) - l.width),
                         QPoint(std::max(l.x0, l.x1) + l.width, std::max(l.y0, l.y1) + l.width));
        }
        QRect operator()(const BoxOp& b) const { return QRect(QPoint(b.x0, b.y0), QPoint(b.x1, b.y1)); }
        QRect operator()(const PictureOp& p) const
        {
            const int w = p.dw ? p.dw : p.picture->WidthPixels();
            const int h = p.dw ? p.dh : p.picture->HeightPixels();
            return QRect(p.dx, p.dy, w, h);
        }
    } rect;
    return std::visit(rect, op);
}

bool ContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

std::size_t Characters(std::string_view text)
{
    std::size_t n = 0;
    for (char c : text)
        n += !ContinuationByte(c);
    return n;
}

// Where a line printed again with another text differs from the old one: the glyphs
// between the common beginning and the common end, and the end too when it has moved;
// their ink where it is known, otherwise their cells with the room round them.
QRect ChangedCells(const TextOp& old, const TextOp& next)
{
    const std::string_view before = old.text, text = next.text;
    const std::size_t shorter = std::min(before.size(), text.size());
    std::size_t prefix = 0;
    while (prefix < shorter && before[prefix] == text[prefix])
        ++prefix;
    while (prefix > 0 && prefix < text.size() && ContinuationByte(text[prefix]))
        --prefix;
    std::size_t suffix = 0;
    while (suffix < shorter - prefix && before[before.size() - 1 - suffix] == text[text.size() - 1 - suffix])
        ++suffix;
    while (suffix > 0 && ContinuationByte(text[text.size() - suffix]))
        --suffix;
    const int oldEnd = TextAdvance(old.font, before.substr(0, before.size() - suffix));
    const int newEnd = TextAdvance(old.font, text.substr(0, text.size() - suffix));
    const bool endMoved = oldEnd != newEnd;
    const std::size_t first = Characters(text.substr(0, prefix));
    const std::size_t sameAtEnd = endMoved ? 0 : Characters(text.substr(text.size() - suffix));
    const auto oldInk = InkOf(old, first, Characters(before) - sameAtEnd);
    const auto newInk = InkOf(next, first, Characters(text) - sameAtEnd);
    if (oldInk && newInk)
        return *oldInk | *newInk;
    const int from = old.x + TextAdvance(old.font, text.substr(0, prefix));
    const int to = old.x + (endMoved ? std::max(old.width, next.width) : oldEnd);
    return TextRect(old, from, to);
}

// The image's pixels, for what is drawn into them without a painter.
struct Pixels {
    QRgb* bits;
    qsizetype stride;  // pixels from one row to the next
    QRgb* At(int x, int y) const { return bits + qsizetype(y) * stride + x; }
};

void Fill(const Pixels& pixels, const QRect& r, QRgb colour)
{
    for (int y = r.top(); y <= r.bottom(); ++y)
        std::fill_n(pixels.At(r.left(), y), r.width(), colour);
}

// Sets the pixels that the line's glyphs ink within the area, in its colour; false, with
// nothing drawn, where a glyph's ink is not made of whole pixels.
bool PutGlyphs(const Pixels& pixels, const TextOp& op, const QRect& area)
{
    if (!GlyphsInked(op))
        return false;
    const int baseline = op.y + fonts::ResolveId(op.font).ascent;
    const QRgb colour = qRgb(RedOf(op.colour), GreenOf(op.colour), BlueOf(op.colour));
    const int areaLeft = area.left(), areaRight = area.right(), areaTop = area.top(), areaBottom = area.bottom();
    for (const PlacedGlyph& g : op.glyphs) {
        const glyphs::Ink* ink = g.ink;
        const int left = PlaceOf(op.x, g.x).x + ink->left, top = baseline + ink->top;
        const int x0 = std::max(left, areaLeft), x1 = std::min(left + ink->width - 1, areaRight);
        const int y0 = std::max(top, areaTop), y1 = std::min(top + ink->height - 1, areaBottom);
        for (int y = y0; y <= y1; ++y) {
            const std::uint8_t* from = ink->pixels.data() + std::size_t(y - top) * std::size_t(ink->width);
            QRgb* row = pixels.At(0, y);
            for (int x = x0; x <= x1; ++x)
                if (from[x - left])
                    row[x] = colour;
        }
    }
    return true;
}

// Draws the commands into the image, where they reach the area: text and boxes straight
// into its pixels, lines and pictures, and text that is not made of whole pixels, with a
// painter, which is made only when one of those comes.
class OpDrawer {
public:
    OpDrawer(QImage& image, const QRect& area)
        : m_image(image), m_area(area),
          m_pixels{reinterpret_cast<QRgb*>(image.bits()), image.bytesPerLine() / qsizetype(sizeof(QRgb))}
    {
    }
    void Background(Colour back)
    {
        Fill(m_pixels, m_area, qRgb(RedOf(back), GreenOf(back), BlueOf(back)));
    }
    void Background(const QImage& base)
    {
        for (int y = m_area.top(); y <= m_area.bottom(); ++y)
            std::memcpy(m_pixels.At(m_area.left(), y), base.constScanLine(y) + std::size_t(m_area.left()) * 4,
                        std::size_t(m_area.width()) * 4);
    }
    void operator()(const TextOp& op)
    {
        if (!seams::detail::TextDrawnWithToolkit() && PutGlyphs(m_pixels, op, m_area))
            return;
        if (!op.glyphsMade) {
            op.glyphs = PlaceGlyphs(op.font, op.text);
            op.glyphsMade = true;
        }
        QPainter& painter = Painter();
        const auto& font = fonts::ResolveId(op.font);
        painter.setPen(ToQColor(op.colour));
        if (op.glyphs.empty()) {
            painter.setFont(font.font);
            painter.drawText(op.x, op.y + font.ascent, fonts::MapText(fonts::KeyOf(op.font), op.text));
            return;
        }
        QList<quint32> indexes;
        QList<QPointF> positions;
        for (const PlacedGlyph& g : op.glyphs) {
            indexes.append(g.glyph);
            positions.append(QPointF(g.x, 0));
        }
        QGlyphRun run;
        run.setRawFont(fonts::RawFontOf(op.font));
        run.setGlyphIndexes(indexes);
        run.setPositions(positions);
        painter.drawGlyphRun(QPointF(op.x, op.y + font.ascent), run);
    }
    void operator()(const LineOp& op)
    {
        QPen pen(ToQColor(op.colour));
        pen.setWidth(op.width);
        pen.setCapStyle(Qt::RoundCap);
        QPainter& painter = Painter();
        painter.setPen(pen);
        painter.drawLine(op.x0, op.y0, op.x1, op.y1);
    }
    void operator()(const BoxOp& op)
    {
        Fill(m_pixels, QRect(QPoint(op.x0, op.y0), QPoint(op.x1, op.y1)) & m_area,
             qRgb(RedOf(op.colour), GreenOf(op.colour), BlueOf(op.colour)));
    }
    void operator()(const PictureOp& op)
    {
        QPainter& painter = Painter();
        const QImage& source = op.picture->impl().image;
        if (op.dw == 0) {
            painter.drawImage(op.dx, op.dy, source);
            return;
        }
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(QRect(op.dx, op.dy, op.dw, op.dh), source, QRect(op.sx, op.sy, op.sw, op.sh));
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }

private:
    QPainter& Painter()
    {
        if (!m_painter) {
            m_painter.emplace(&m_image);
            m_painter->setClipRect(m_area);
        }
        return *m_painter;
    }

    QImage& m_image;
    QRect m_area;
    Pixels m_pixels;
    std::optional<QPainter> m_painter;
};

}  // namespace

void Changes::Add(const QRect& r, const QRect& bounds)
{
    if (whole)
        return;
    QRect add = r & bounds;
    if (add.isEmpty())
        return;
    // A rectangle that touches or overlaps one already there joins it, and the joined
    // one may then reach others: few, compact places mean few requests to the X server.
    for (std::size_t i = 0; i < rects.size();) {
        if (rects[i].adjusted(-1, -1, 1, 1).intersects(add)) {
            add |= rects[i];
            rects[i] = rects.back();
            rects.pop_back();
            i = 0;
        } else {
            ++i;
        }
    }
    // Past a handful of places one whole picture is cheaper, and the list stays short
    // however long nobody looks (a hidden window's image is not drawn until it is shown).
    if (rects.size() >= kMaxPlaces)
        All();
    else
        rects.push_back(add);
}

Surface::Impl::Impl(int w, int h, Colour backColour) : width(w), height(h), back(backColour)
{
    image = QImage(std::max(1, w), std::max(1, h), QImage::Format_RGB32);
    imageChanges.All();
    screenChanges.All();
}

fonts::Id Surface::Impl::FontId() const
{
    if (fontId < 0)
        fontId = fonts::Intern(fontName, fonts::PixelSizeForPoints(fontSize), bold, italic);
    return fontId;
}

void Surface::Impl::Changed(const QRect& r)
{
    const QRect bounds(0, 0, width, height);
    imageChanges.Add(r, bounds);
    screenChanges.Add(r, bounds);
}

void Surface::Impl::Advance()
{
    ++count;
    if (count > kMaxOps) {
        base = Rasterise();
        baseIsClear = false;
        ops.clear();
        count = 0;
    }
    if (onChanged)
        onChanged();
}

void Surface::Impl::AppendText(fonts::Id font, int x, int y, std::string_view text)
{
    if (count < ops.size()) {
        auto* old = std::get_if<TextOp>(&ops[count]);
        if (old && old->font == font && old->text == text && (old->colour != fore || old->x != x || old->y != y)) {
            // The same line elsewhere or in another colour (the creature's step): its glyphs
            // and their ink are those of the old one, which stand on whole pixels relative to
            // its start, so they move with it and are not placed and looked up again.
            Changed(RectOf(*old));
            if (old->inked)
                old->inked->translate(x - old->x, y - old->y);
            old->colour = fore;
            old->x = x;
            old->y = y;
            Changed(RectOf(*old));
            Advance();
            return;
        }
        if (old && old->font == font && old->colour == fore && old->x == x && old->y == y) {
            if (old->text == text) {
                ++count;  // the same line as last time: nothing to do
                return;
            }
            TextOp next{font, fore, x, y, TextAdvance(font, text), std::string(text), {}, false, std::nullopt, false};
            Changed(ChangedCells(*old, next));
            *old = std::move(next);
            Advance();
            return;
        }
    }
    Append(TextOp{font, fore, x, y, TextAdvance(font, text), std::string(text), {}, false, std::nullopt, false});
}

template <class Op>
void Surface::Impl::Append(const Op& op)
{
    if (count < ops.size()) {
        DrawOp& old = ops[count];
        if (const Op* same = std::get_if<Op>(&old); same && *same == op) {
            ++count;
            return;
        }
        Changed(RectOf(old));
        old = op;
    } else {
        ops.push_back(op);
    }
    Changed(RectOf(ops[count]));
    Advance();
}

void Surface::Impl::Settle()
{
    if (count >= ops.size())
        return;
    for (std::size_t i = count; i < ops.size(); ++i)
        Changed(RectOf(ops[i]));
    ops.resize(count);
}

void Surface::Impl::Clear()
{
    Settle();
    count = 0;
    if (!baseIsClear) {
        base = QImage();
        baseIsClear = true;
        // Everything that was folded into the base goes with it.
        imageChanges.All();
        screenChanges.All();
    }
    penX = penY = 0;
    if (onChanged)
        onChanged();
}

void Surface::Impl::Resize(int w, int h)
{
    width = w;
    height = h;
    image = QImage(std::max(1, w), std::max(1, h), QImage::Format_RGB32);
    imageChanges.All();
    screenChanges.All();
    Clear();
}

const QImage& Surface::Impl::Rasterise()
{
    Settle();
    if (imageChanges.Empty())
        return image;
    auto redraw = [&](const QRect& area) {
        OpDrawer draw(image, area);
        if (baseIsClear)
            draw.Background(back);
        else
            draw.Background(base);
        // A pixel that no command reaches keeps the base's colour; the others take the
        // commands that reach them in their order, as a face drawn afresh would.
        for (std::size_t i = 0; i < count; ++i)
            if (RectOf(ops[i]).intersects(area))
                std::visit(draw, ops[i]);
    };
    if (imageChanges.whole)
        redraw(image.rect());
    else
        for (const QRect& area : imageChanges.rects)
            redraw(area & image.rect());
    imageChanges.Reset();
    return image;
}

Surface::Surface(int widthPixels, int heightPixels, Colour backColour)
    : m_impl(std::make_unique<Impl>(widthPixels, heightPixels, backColour))
{
}

Surface::~Surface() = default;

void Surface::Cls() { m_impl->Clear(); }

float Surface::CurrentX() const { return m_impl->penX; }
float Surface::CurrentY() const { return m_impl->penY; }
void Surface::SetCurrentX(float x) { m_impl->penX = x; }
void Surface::SetCurrentY(float y) { m_impl->penY = y; }

Colour Surface::ForeColor() const { return m_impl->fore; }
void Surface::SetForeColor(Colour colour) { m_impl->fore = colour; }
Colour Surface::BackColor() const { return m_impl->back; }

const std::string& Surface::FontName() const { return m_impl->fontName; }
float Surface::FontSize() const { return m_impl->fontSize; }
bool Surface::FontBold() const { return m_impl->bold; }
bool Surface::FontItalic() const { return m_impl->italic; }
// A font setting that changes makes the font be looked up again at the next print; the
// face sets the same fonts every tick, and a name is compared, not copied.
namespace {
template <class Field, class Value>
void SetFontSetting(Surface::Impl& s, Field& field, const Value& value)
{
    if (field == value)
        return;
    field = value;
    s.fontId = -1;
}
}  // namespace

void Surface::SetFontName(std::string_view name) { SetFontSetting(*m_impl, m_impl->fontName, name); }
void Surface::SetFontSize(float points) { SetFontSetting(*m_impl, m_impl->fontSize, points); }
void Surface::SetFontBold(bool bold) { SetFontSetting(*m_impl, m_impl->bold, bold); }
void Surface::SetFontItalic(bool italic) { SetFontSetting(*m_impl, m_impl->italic, italic); }

int Surface::DrawWidth() const { return m_impl->drawWidth; }
void Surface::SetDrawWidth(int pixels) { m_impl->drawWidth = std::max(1, pixels); }

void Surface::Print(const std::string& text)
{
    Impl& s = *m_impl;
    const fonts::Id font = s.FontId();
    const float lineHeight = float(fonts::ResolveId(font).lineHeight * kTwipsPerPixel);
    ForEachLine(text, [&](std::string_view line) {
        if (!line.empty())
            s.AppendText(font, Px(s.penX), Px(s.penY), line);
        s.penX = 0;
        s.penY += lineHeight;
    });
}

void Surface::Line(float x, float y)
{
    Impl& s = *m_impl;
    s.Append(LineOp{s.fore, s.drawWidth, Px(s.penX), Px(s.penY), Px(x), Px(y)});
    s.penX = x;
    s.penY = y;
}

void Surface::FilledBox(float x, float y, float width, float height, Colour colour)
{
    // The box covers the pixels from its start up to, not including, its far corner, so
    // it is as wide as it is said to be: 750 twips are 50 pixels, and a box of no width
    // draws nothing.
    m_impl->Append(BoxOp{colour, Px(x), Px(y), Px(x + width) - 1, Px(y + height) - 1});
}

void Surface::PaintPicture(const Picture& picture, float x, float y)
{
    m_impl->Append(PictureOp{&picture, Px(x), Px(y), 0, 0, 0, 0, 0, 0});
}

void Surface::PaintPicture(const Picture& picture, float x, float y, float width, float height,
                           float sourceX, float sourceY, float sourceWidth, float sourceHeight)
{
    m_impl->Append(PictureOp{&picture, Px(x), Px(y), Px(width), Px(height),
                             Px(sourceX), Px(sourceY), Px(sourceWidth), Px(sourceHeight)});
}

float Surface::TextWidth(const std::string& text) const
{
    const fonts::Id font = m_impl->FontId();
    int widest = 0;
    ForEachLine(text, [&](std::string_view line) { widest = std::max(widest, TextAdvance(font, line)); });
    return float(widest * kTwipsPerPixel);
}

float Surface::TextHeight(const std::string& text) const
{
    int lines = 0;
    ForEachLine(text, [&](std::string_view) { ++lines; });
    return float(lines * fonts::ResolveId(m_impl->FontId()).lineHeight * kTwipsPerPixel);
}

float Surface::ScaleWidth() const { return float(m_impl->width * kTwipsPerPixel); }
float Surface::ScaleHeight() const { return float(m_impl->height * kTwipsPerPixel); }

Colour Surface::PixelAt(int x, int y) const
{
    const QImage& image = m_impl->Rasterise();
    if (x < 0 || y < 0 || x >= image.width() || y >= image.height())
        return 0;
    const QRgb p = image.pixel(x, y);
    return RGB(qRed(p), qGreen(p), qBlue(p));
}

}  // namespace platform
