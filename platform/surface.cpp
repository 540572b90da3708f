/*
 * Records drawing calls as a list of commands in pixels and turns them into an image when pixels
 * are needed. Each command carries the font, colour and position that held when it was made, so
 * later changes to the surface's settings don't affect it. Rasterise draws only what was added
 * since the last time or, after a clear, only the rows where the new list differs from the one
 * last drawn. A list that grows too long is folded into a base image that later commands are drawn
 * over. clearCount and baseGeneration tell Rasterise whether its image still fits the current list
 * and base.
 */
#include "platform/surface.h"
#include "platform/units_impl.h"

#include <QGlyphRun>
#include <QPainter>
#include <QRawFont>

#include <cmath>
#include <deque>
#include <utility>

#include "platform/picture.h"
#include "platform/picture_impl.h"
#include "platform/surface_impl.h"

namespace platform {
namespace {

QColor ToQColor(Colour c)
{
    return QColor(RedOf(c), GreenOf(c), BlueOf(c));
}

// A long run of drawing without a clear is folded into the base image.
constexpr std::size_t kMaxOps = 256;

// Only "\r\n" ends a line; a lone "\n" stays in the text. The result is never empty: "" gives one
// empty line, and "a\r\n" gives "a" and an empty line.
std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            return lines;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
}

// The glyphs of a font, for drawing a line without laying it out.
const QRawFont& RawFont(const fonts::Key& key, const QFont& font)
{
    // Callers hold references to the entries, and a deque doesn't move its elements when one is
    // added at the end; a vector would.
    static std::deque<std::pair<fonts::Key, QRawFont>> cache;
    for (const auto& entry : cache)
        if (entry.first == key)
            return entry.second;
    cache.emplace_back(key, QRawFont::fromFont(font));
    return cache.back().second;
}

// The line as glyphs of the font itself, each at the sum of the advances before it, or
// an empty run when the line needs more than that: characters of other fonts, marks that
// combine, writing from right to left, spacing in percent. With kerning off this is the
// layout the toolkit makes, pixel for pixel; laying a line out costs several times as
// much as drawing it, and a face prints five lines.
QGlyphRun PlainGlyphs(const QRawFont& raw, const QFont& font, const QString& text)
{
    const bool absoluteSpacing = font.letterSpacingType() == QFont::AbsoluteSpacing;
    // Percentage spacing of 0 or 100 leaves the advances as they are, so such a font can still
    // take the short way.
    if (!raw.isValid() || (!absoluteSpacing && font.letterSpacing() != 0 && font.letterSpacing() != 100))
        return {};
    for (const QChar c : text)
        if (c.isSurrogate() || c.isMark() || c.direction() == QChar::DirR || c.direction() == QChar::DirAL)
            return {};
    const QList<quint32> glyphs = raw.glyphIndexesForString(text);
    // Index 0 is the font's missing glyph, so another font has to supply that character. The sizes
    // must match because each character is placed as one glyph. Empty text passes and gives an
    // empty run.
    if (glyphs.size() != text.size() || glyphs.contains(0u))
        return {};
    const QList<QPointF> advances = raw.advancesForGlyphIndexes(glyphs);
    const qreal spacing = absoluteSpacing ? font.letterSpacing() : 0;
    QList<QPointF> positions;
    positions.reserve(glyphs.size());
    qreal x = 0;
    for (const QPointF& advance : advances) {
        // Advances of 7, 5 and 6 with a spacing of 1 put the glyphs at 0, 8 and 14.
        positions.append(QPointF(x, 0));
        x += advance.x() + spacing;
    }
    QGlyphRun run;
    run.setRawFont(raw);
    run.setGlyphIndexes(glyphs);
    run.setPositions(positions);
    return run;
}

struct OpPainter {
    QPainter& painter;
    void operator()(const TextOp& op) const
    {
        const auto& font = fonts::Resolve(op.font);
        const QString text = fonts::MapText(op.font, op.text);
        painter.setPen(ToQColor(op.colour));
        const QGlyphRun glyphs = PlainGlyphs(RawFont(op.font, font.font), font.font, text);
        if (!glyphs.isEmpty()) {
            // op.y is the top of the line while Qt draws text from the baseline, hence the ascent,
            // here and in drawText below.
            painter.drawGlyphRun(QPointF(op.x, op.y + font.ascent), glyphs);
            return;
        }
        painter.setFont(font.font);
        painter.drawText(op.x, op.y + font.ascent, text);
    }
    void operator()(const LineOp& op) const
    {
        QPen pen(ToQColor(op.colour));
        pen.setWidth(op.width);
        pen.setCapStyle(Qt::RoundCap);
        painter.setPen(pen);
        painter.drawLine(op.x0, op.y0, op.x1, op.y1);
    }
    void operator()(const BoxOp& op) const
    {
        // Both corners belong to the box, hence the + 1: x0 = 10 and x1 = 59 fill 50 pixels. A box
        // of no width has x1 = x0 - 1 and fills none.
        painter.fillRect(op.x0, op.y0, op.x1 - op.x0 + 1, op.y1 - op.y0 + 1, ToQColor(op.colour));
    }
    void operator()(const PictureOp& op) const
    {
        const QImage& source = op.picture->impl().image;
        // A width of 0 marks the call without a size: the whole picture, unscaled and blended over
        // what is there.
        if (op.dw == 0) {
            painter.drawImage(op.dx, op.dy, source);
            return;
        }
        // Source replaces the pixels instead of blending them. The commands that follow share this
        // painter, so the mode has to be put back.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(QRect(op.dx, op.dy, op.dw, op.dh), source, QRect(op.sx, op.sy, op.sw, op.sh));
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
};

}  // namespace

Surface::Impl::Impl(int w, int h, Colour backColour) : width(w), height(h), back(backColour)
{
    // At least one pixel each way, because a QImage without area is null and can't be painted on;
    // width and height keep the size asked for.
    image = QImage(std::max(1, w), std::max(1, h), QImage::Format_RGB32);
}

fonts::Key Surface::Impl::FontKey() const
{
    return fonts::Key{fontName, fonts::PixelSizeForPoints(fontSize), bold, italic};
}

void Surface::Impl::Append(DrawOp op)
{
    ops.push_back(std::move(op));
    if (ops.size() > kMaxOps) {
        // At the 257th command the whole list is drawn and becomes the base. The new generation
        // makes the next Rasterise start from a copy of that base, and the higher clearCount tells
        // it that its image no longer matches the start of ops.
        base = Rasterise();
        baseIsClear = false;
        static std::uint64_t generations = 0;
        // The counter is shared by all surfaces and starts at 1, as 0 stands for the clear base.
        baseGeneration = ++generations;
        ops.clear();
        ++clearCount;
    }
    if (onChanged)
        onChanged();
}

void Surface::Impl::Clear()
{
    ops.clear();
    baseIsClear = true;
    // Every cleared base has generation 0, so a face that is cleared and built again can be
    // compared with imageDrawn, which is left alone here for that purpose.
    baseGeneration = 0;
    if (!base.isNull())
        base = QImage();
    ++clearCount;
    penX = penY = 0;
    if (onChanged)
        onChanged();
}

void Surface::Impl::Resize(int w, int h)
{
    width = w;
    height = h;
    image = QImage(std::max(1, w), std::max(1, h), QImage::Format_RGB32);
    // A count that clearCount doesn't reach in practice. Together with imageWhole it forces a full
    // redraw, since the new image's pixels are not initialised.
    imageClearCount = ~0ull;
    imageWhole = false;
    Clear();
}

namespace {
// The rows a command may touch, first and last.
std::pair<int, int> RowsOf(const DrawOp& op)
{
    struct {
        std::pair<int, int> operator()(const TextOp& t) const
        {
            // The line and room above and below it for accents, marks and glyphs of other
            // fonts that reach beyond it.
            const int room = 2 + t.font.pixelSize / 2;
            // With a pixel size of 16, a line height of 18 and y = 20 the room is 10, and the rows
            // are 10 to 48.
            return {t.y - room, t.y + std::max(fonts::Resolve(t.font).lineHeight, t.font.pixelSize) + room};
        }
        std::pair<int, int> operator()(const LineOp& l) const
        {
            // A round cap reaches half the pen's width past the end, so a whole width on each side
            // is enough.
            return {std::min(l.y0, l.y1) - l.width, std::max(l.y0, l.y1) + l.width};
        }
        std::pair<int, int> operator()(const BoxOp& b) const { return {b.y0, b.y1}; }
        std::pair<int, int> operator()(const PictureOp& p) const
        {
            return {p.dy, p.dy + (p.dw ? p.dh : p.picture->HeightPixels())};
        }
    } rows;
    return std::visit(rows, op);
}
}  // namespace

QRegion Surface::Impl::ChangedRows(const std::vector<DrawOp>& before, const std::vector<DrawOp>& after) const
{
    // A pixel outside the rows of every command that differs sees the same commands in
    // the same order in both pictures, so it keeps its colour.
    QRegion changed;
    auto add = [&](const DrawOp& op) {
        const auto [first, last] = RowsOf(op);
        changed += QRect(0, first, width, last - first + 1);
    };
    // Commands are compared by position. From A, B, C to A, X, C only the rows of B and X change,
    // but a command inserted at the front shifts all those after it, and each shifted one that
    // differs from its new counterpart counts as changed.
    for (std::size_t i = 0; i < std::max(before.size(), after.size()); ++i) {
        if (i < before.size() && i < after.size() && before[i] == after[i])
            continue;
        // The old command's rows count as well, so that what it drew is wiped.
        if (i < before.size())
            add(before[i]);
        if (i < after.size())
            add(after[i]);
    }
    return changed & QRect(0, 0, width, height);
}

const QImage& Surface::Impl::Rasterise()
{
    // True when image is not the result of the first imageOps commands of the current list, after
    // a clear, a fold or a resize.
    if (imageClearCount != clearCount || imageOps > ops.size()) {
        // Repairing rows needs a complete earlier picture over the same base; otherwise the
        // drawing starts again from the base.
        if (imageWhole && imageBaseGeneration == baseGeneration) {
            // The face was built again: only the rows where it differs are drawn anew.
            const QRegion changed = ChangedRows(imageDrawn, ops);
            if (!changed.isEmpty()) {
                QPainter painter(&image);
                // The clip keeps the other rows untouched. A command that crosses the edge of the
                // region is drawn again, and without the clip its soft edges would be blended a
                // second time in the rows that are kept.
                painter.setClipRegion(changed);
                if (baseIsClear)
                    painter.fillRect(image.rect(), ToQColor(back));
                else
                    painter.drawImage(0, 0, base);
                OpPainter draw{painter};
                for (const DrawOp& op : ops) {
                    // Commands that did not change are drawn too if they touch these rows, because
                    // the background has just wiped them there. List order keeps the overlaps
                    // right.
                    const auto [first, last] = RowsOf(op);
                    if (changed.intersects(QRect(0, first, width, last - first + 1)))
                        std::visit(draw, op);
                }
            }
            imageOps = ops.size();
        } else {
            if (baseIsClear)
                image.fill(ToQColor(back));
            else
                image = base.copy();
            imageOps = 0;
        }
        imageClearCount = clearCount;
    }
    if (imageOps < ops.size()) {
        QPainter painter(&image);
        OpPainter draw{painter};
        for (; imageOps < ops.size(); ++imageOps)
            std::visit(draw, ops[imageOps]);
    }
    // Keeps the list that image now shows, for the comparison after the next clear.
    if (!imageWhole || imageDrawn != ops) {
        imageDrawn = ops;
        imageBaseGeneration = baseGeneration;
        imageWhole = true;
    }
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
void Surface::SetFontName(const std::string& name) { m_impl->fontName = name; }
void Surface::SetFontSize(float points) { m_impl->fontSize = points; }
void Surface::SetFontBold(bool bold) { m_impl->bold = bold; }
void Surface::SetFontItalic(bool italic) { m_impl->italic = italic; }

int Surface::DrawWidth() const { return m_impl->drawWidth; }
void Surface::SetDrawWidth(int pixels) { m_impl->drawWidth = std::max(1, pixels); }

void Surface::Print(const std::string& text)
{
    Impl& s = *m_impl;
    const fonts::Key key = s.FontKey();
    const float lineHeight = float(fonts::Resolve(key).lineHeight * kTwipsPerPixel);
    // Each line moves the pen to the left edge one line down, the last one included, so the next
    // Print starts below. Only the first line starts at the old penX. An empty line adds no
    // command but still takes its height.
    for (const std::string& line : SplitLines(text)) {
        if (!line.empty())
            s.Append(TextOp{key, s.fore, Px(s.penX), Px(s.penY), line});
        s.penX = 0;
        s.penY += lineHeight;
    }
}

void Surface::Line(float x, float y)
{
    Impl& s = *m_impl;
    // Draws from the pen and leaves it at the end point, so calls in a row make a connected path.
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
    // The command stores the picture's address, so the picture has to outlive its use in the list.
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
    const fonts::Key key = m_impl->FontKey();
    int widest = 0;
    // The widest line counts, measured after the same MapText that drawing uses.
    for (const std::string& line : SplitLines(text))
        widest = std::max(widest, fonts::Resolve(key).metrics.horizontalAdvance(fonts::MapText(key, line)));
    return float(widest * kTwipsPerPixel);
}

float Surface::TextHeight(const std::string& text) const
{
    // Empty text is one line high, as it is for Print.
    const int lines = int(SplitLines(text).size());
    return float(lines * fonts::Resolve(m_impl->FontKey()).lineHeight * kTwipsPerPixel);
}

float Surface::ScaleWidth() const { return float(m_impl->width * kTwipsPerPixel); }
float Surface::ScaleHeight() const { return float(m_impl->height * kTwipsPerPixel); }

Colour Surface::PixelAt(int x, int y) const
{
    // Brings the image up to date first, so commands not yet drawn are seen. A position outside
    // the image gives 0.
    const QImage& image = m_impl->Rasterise();
    if (x < 0 || y < 0 || x >= image.width() || y >= image.height())
        return 0;
    const QRgb p = image.pixel(x, y);
    return RGB(qRed(p), qGreen(p), qBlue(p));
}

}  // namespace platform
