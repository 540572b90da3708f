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
        : m_image(image), m_scale(scale), m_area(Cover(logicalArea) & image.rect()),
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
        const fonts::Key& key = fonts::KeyOf(op.font);
        const fonts::Id font = fonts::Intern(key.name, std::max(1, int(std::lround(key.pixelSize * m_scale))),
                                             key.bold, key.italic);
        const int baseline = Edge(op.y + fonts::ResolveId(op.font).ascent);
        if (!op.glyphsMade) {
            op.glyphs = PlaceGlyphs(op.font, op.text);
            op.glyphsMade = true;
        }
        const std::vector<PlacedGlyph> glyphs = PlaceGlyphs(font, op.text);
        if (op.glyphs.empty() || glyphs.size() != op.glyphs.size() || !PutGlyphs(op, font, glyphs, baseline)) {
            // A line the toolkit lays out: its own layout at the device's size.
            QPainter& p = Painter();
            p.setPen(ToQColor(op.colour));
            p.setFont(fonts::ResolveId(font).font);
            p.drawText(QPointF(op.x * m_scale, baseline), fonts::MapText(key, op.text));
        }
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
        Fill(Cover(QRect(QPoint(op.x0, op.y0), QPoint(op.x1, op.y1))) & m_area, ToRgb(op.colour));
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

    // The device pixel where a logical pixel's edge falls.
    int Edge(qreal logical) const { return int(std::lround(logical * m_scale)); }
    // The device pixels of logical ones: neighbours share their edges, so boxes side by
    // side still meet without a gap or an overlap.
    QRect Cover(const QRect& r) const
    {
        return QRect(QPoint(Edge(r.left()), Edge(r.top())), QPoint(Edge(r.right() + 1) - 1, Edge(r.bottom() + 1) - 1));
    }

    // Sets the pixels that the device font's glyphs ink, each glyph at its logical place;
    // false, with nothing drawn, where one is not made of whole pixels.
    bool PutGlyphs(const TextOp& op, fonts::Id font, const std::vector<PlacedGlyph>& glyphs, int baseline)
    {
        std::vector<const glyphs::Ink*> inks;
        inks.reserve(glyphs.size());
        for (std::size_t i = 0; i < glyphs.size(); ++i) {
            const GlyphPlace at = PlaceOf(0, (op.x + op.glyphs[i].x) * m_scale);
            const glyphs::Ink& ink = glyphs::InkOf(font, glyphs[i].glyph, at.sixtyFourths);
            if (!ink.plain)
                return false;
            inks.push_back(&ink);
        }
        const QRgb colour = ToRgb(op.colour);
        const QRect& bounds = m_area;
        for (std::size_t i = 0; i < glyphs.size(); ++i) {
            const glyphs::Ink& ink = *inks[i];
            const int left = PlaceOf(0, (op.x + op.glyphs[i].x) * m_scale).x + ink.left, top = baseline + ink.top;
            const int x0 = std::max(left, bounds.left()), x1 = std::min(left + ink.width - 1, bounds.right());
            const int y0 = std::max(top, bounds.top()), y1 = std::min(top + ink.height - 1, bounds.bottom());
            for (int y = y0; y <= y1; ++y) {
                const std::uint8_t* from = ink.pixels.data() + std::size_t(y - top) * std::size_t(ink.width);
                QRgb* row = Row(y);
                for (int x = x0; x <= x1; ++x)
                    if (from[x - left])
                        row[x] = colour;
            }
        }
        return true;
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
        const QRect area = changed.adjusted(-kScaledRoom, -kScaledRoom, kScaledRoom, kScaledRoom) & bounds;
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
