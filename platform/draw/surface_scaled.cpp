// Drawing a surface's commands at a scaled screen's own resolution. The face is laid
// out in logical pixels; where one of them covers 1.5 device pixels, the logical image
// enlarged gives some of its columns one device pixel and others two, and the readouts'
// strokes come out uneven. Drawn again at the device's scale, each glyph comes from a font
// of the device's size (its size in logical pixels times the scale, rounded to a whole
// pixel as the desktop rounds its font sizes), hinted for that size, at the place the
// logical layout gives it; boxes, lines and pictures cover the device pixels of their
// logical ones. As at the logical scale, only the places that changed are drawn again,
// each with the room a device's glyph may ink beyond its logical place.
#include "platform/draw/surface_impl.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/draw/fonts.h"
#include "platform/draw/glyph_cache_impl.h"
#include "platform/draw/picture_impl.h"
#include "platform/draw/text_line.h"

namespace platform {
namespace {

QColor ToQColor(Colour c)
{
    return QColor(RedOf(c), GreenOf(c), BlueOf(c));
}

QRgb ToRgb(Colour c)
{
    return qRgb(RedOf(c), GreenOf(c), BlueOf(c));
}

// Draws the commands into the image where they reach the area (device pixels).
class ScaledDrawer {
public:
    ScaledDrawer(QImage& image, qreal scale, const QRect& logicalArea)
        : m_image(image), m_scale(scale), m_area(Common(Cover(logicalArea), image.rect())),
          m_bits(reinterpret_cast<QRgb*>(image.bits())), m_stride(image.bytesPerLine() / qsizetype(sizeof(QRgb)))
    {
    }

    void Background(Colour back) { Fill(m_area, ToRgb(back)); }
    void Background(const QImage& base)
    {
        QPainter& p = Painter();
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(QRect(QPoint(0, 0), m_image.size()), base);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }

    void operator()(const TextOp& op)
    {
        const int baseline = Edge(op.y + fonts::ResolveId(op.font).ascent);
        if (!InkedAtScale(op)) {
            // A line the toolkit lays out: its own layout at the device's size.
            QPainter& p = Painter();
            p.setPen(ToQColor(op.colour));
            p.setFont(fonts::ResolveId(op.scaledFont).font);
            p.drawText(QPointF(op.x * m_scale, baseline), fonts::MapText(fonts::KeyOf(op.font), op.text));
            return;
        }
        PutGlyphs(op, baseline);
    }
    void operator()(const LineOp& op)
    {
        // Through the middle of the logical pixels at its ends, as wide as they are.
        QPen pen(ToQColor(op.colour));
        pen.setWidthF(op.width * m_scale);
        pen.setCapStyle(Qt::RoundCap);
        QPainter& p = Painter();
        p.setPen(pen);
        p.drawLine(QPointF((op.x0 + 0.5) * m_scale, (op.y0 + 0.5) * m_scale),
                   QPointF((op.x1 + 0.5) * m_scale, (op.y1 + 0.5) * m_scale));
    }
    void operator()(const BoxOp& op)
    {
        Fill(Common(Cover(QRect(QPoint(op.x0, op.y0), QPoint(op.x1, op.y1))), m_area), ToRgb(op.colour));
    }
    void operator()(const PictureOp& op)
    {
        QPainter& p = Painter();
        const QImage& source = op.picture->impl().image;
        if (op.dw == 0) {
            p.drawImage(Cover(QRect(op.dx, op.dy, source.width(), source.height())), source);
            return;
        }
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(Cover(QRect(op.dx, op.dy, op.dw, op.dh)), source, QRect(op.sx, op.sy, op.sw, op.sh));
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }

private:
    QRgb* Row(int y) const { return m_bits + qsizetype(y) * m_stride; }
    void Fill(const QRect& r, QRgb colour)
    {
        for (int y = r.top(); y <= r.bottom(); ++y)
            std::fill_n(Row(y) + r.left(), r.width(), colour);
    }

    int Edge(qreal logical) const { return ScaledEdge(logical, m_scale); }
    QRect Cover(const QRect& r) const { return ScaledCover(r, m_scale); }

    // The device font's glyphs of the line, each at its logical place, with their ink,
    // worked out for the glyphs that do not have it yet: a line printed again keeps what it
    // shares with its old text. False where the line is one the toolkit lays out, or a glyph
    // is not made of whole pixels at the device's size.
    bool InkedAtScale(const TextOp& op) const
    {
        if (op.scaledAt != m_scale) {
            const fonts::Key& key = fonts::KeyOf(op.font);
            op.scaledFont = fonts::Intern(key.name, std::max(1, int(std::lround(key.pixelSize * m_scale))), key.bold,
                                          key.italic);
            op.scaledAt = m_scale;
            op.scaledInked = 0;
            op.scaledBlocked = false;
        }
        if (!op.glyphsMade) {
            op.glyphs = PlaceGlyphs(op.font, op.text);
            op.glyphsMade = true;
        }
        if (op.glyphs.empty())
            return false;
        if (op.scaledInked < op.glyphs.size() && !op.scaledBlocked) {
            std::size_t i = 0, at = 0;
            for (const std::string_view text = op.text; at < text.size() && i < op.glyphs.size(); ++i) {
                const char32_t c = NextCharacter(text, at);
                if (i < op.scaledInked)
                    continue;
                const glyphs::Character& character = glyphs::CharacterOf(op.scaledFont, c);
                if (c == 0xFFFFFFFF || !character.plain)
                    break;
                const GlyphPlace place = PlaceOf(0, (op.x + op.glyphs[i].x) * m_scale);
                const glyphs::Ink& ink = glyphs::InkOf(op.scaledFont, character, place.sixtyFourths);
                if (!ink.plain)
                    break;
                op.glyphs[i].scaledInk = &ink;
                op.scaledInked = i + 1;
            }
            // The device's font has other glyphs for the text than the logical one, or one of
            // them is not plain there.
            op.scaledBlocked = op.scaledInked < op.glyphs.size() || at < op.text.size();
        }
        return !op.scaledBlocked;
    }

    // Sets the pixels that the device font's glyphs ink, each glyph at its logical place.
    void PutGlyphs(const TextOp& op, int baseline)
    {
        const QRgb colour = ToRgb(op.colour);
        const QRect& bounds = m_area;
        for (const PlacedGlyph& g : op.glyphs) {
            const glyphs::Ink& ink = *g.scaledInk;
            const int left = PlaceOf(0, (op.x + g.x) * m_scale).x + ink.left, top = baseline + ink.top;
            const int x0 = std::max(left, bounds.left()), x1 = std::min(left + ink.width - 1, bounds.right());
            const int y0 = std::max(top, bounds.top()), y1 = std::min(top + ink.height - 1, bounds.bottom());
            if (x0 > x1)
                continue;
            for (int y = y0; y <= y1; ++y) {
                const std::uint8_t* from = ink.pixels.data() + std::size_t(y - top) * std::size_t(ink.width);
                QRgb* row = Row(y);
                for (int x = x0; x <= x1; ++x)
                    row[x] = from[x - left] ? colour : row[x];
            }
        }
    }

    QPainter& Painter()
    {
        if (!m_painter) {
            m_painter.emplace(&m_image);
            m_painter->setClipRect(m_area);
        }
        return *m_painter;
    }

    QImage& m_image;
    qreal m_scale;
    QRect m_area;
    QRgb* m_bits;
    qsizetype m_stride;  // pixels from one row to the next
    std::optional<QPainter> m_painter;
};

}  // namespace

const QImage& Surface::Impl::RasteriseAt(qreal scale)
{
    Settle();
    const QSize size(int(std::ceil(width * scale)), int(std::ceil(height * scale)));
    if (scale != scaledFactor || scaled.size() != size) {
        scaled = QImage(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
        scaledFactor = scale;
        scaledChanges.All();
    }
    if (scaledChanges.Empty())
        return scaled;
    scaled.setDevicePixelRatio(1);
    const QRect bounds(0, 0, width, height);
    auto redraw = [&](const QRect& changed) {
        const QRect area = WithScaledRoom(changed);
        ScaledDrawer draw(scaled, scale, area);
        DrawInto(draw, area, kScaledRoom);
    };
    if (scaledChanges.whole)
        redraw(bounds);
    else
        for (const QRect& changed : scaledChanges.rects)
            redraw(changed);
    scaled.setDevicePixelRatio(scale);
    scaledChanges.Reset();
    return scaled;
}

}  // namespace platform
