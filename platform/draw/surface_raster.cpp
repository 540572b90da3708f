// Drawing a surface's commands into its image, only where it has changed.
#include "platform/draw/surface_impl.h"

#include <QGlyphRun>
#include <QPainter>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>

#include "platform/draw/fonts.h"
#include "platform/draw/glyph_cache_impl.h"
#include "platform/draw/picture_impl.h"
#include "platform/draw/text_line.h"
#include "platform/draw/units_impl.h"
#include "platform/seams/seams.h"

namespace platform {
namespace {

QColor ToQColor(Colour c)
{
    return QColor(RedOf(c), GreenOf(c), BlueOf(c));
}

// The image's pixels, for what is drawn into them without a painter.
struct Pixels {
    QRgb* bits;
    qsizetype stride;  // pixels from one row to the next
    // The row is widened to qsizetype before the multiplication, so the offset is not worked out
    // in int. Nothing checks x and y: callers clip first.
    QRgb* At(int x, int y) const { return bits + qsizetype(y) * stride + x; }
};

// Writes without clipping, so the rectangle must already lie within the image. An empty QRect(),
// as Common gives when nothing is shared, has its bottom above its top, and the loop never runs.
void Fill(const Pixels& pixels, const QRect& r, QRgb colour)
{
    for (int y = r.top(); y <= r.bottom(); ++y)
        std::fill_n(pixels.At(r.left(), y), r.width(), colour);
}

// Sets the pixels that the line's glyphs ink within the area, in its colour; false, with
// nothing drawn, where a glyph's ink is not made of whole pixels.
bool PutGlyphs(const Pixels& pixels, const TextOp& op, const QRect& area)
{
    // Asked before the first pixel is written, so that a false result leaves the caller free to
    // draw the whole line another way.
    if (!GlyphsInked(op))
        return false;
    const int baseline = op.y + fonts::ResolveId(op.font).ascent;
    const QRgb colour = qRgb(RedOf(op.colour), GreenOf(op.colour), BlueOf(op.colour));
    const int areaLeft = area.left(), areaRight = area.right(), areaTop = area.top(), areaBottom = area.bottom();
    for (const PlacedGlyph& g : op.glyphs) {
        const glyphs::Ink* ink = g.ink;
        const int left = PlaceOf(op.x, g.x).x + ink->left, top = baseline + ink->top;
        // The glyph's box cut to the area, both ends inclusive. A glyph at left 10, 4 wide, covers
        // 10 to 13; with an area from 12 to 20 it is drawn at 12 to 13, from columns 2 and 3 of
        // its ink.
        const int x0 = std::max(left, areaLeft), x1 = std::min(left + ink->width - 1, areaRight);
        const int y0 = std::max(top, areaTop), y1 = std::min(top + ink->height - 1, areaBottom);
        // Also passes over a glyph whose ink has no width. One that misses the area above or below
        // needs no test, as its row loop is empty.
        if (x0 > x1)
            continue;
        for (int y = y0; y <= y1; ++y) {
            // Counted from the uncut top, so a glyph cut off above starts at the right row of its
            // ink.
            const std::uint8_t* from = ink->pixels.data() + std::size_t(y - top) * std::size_t(ink->width);
            QRgb* row = pixels.At(0, y);
            for (int x = x0; x <= x1; ++x)
                row[x] = from[x - left] ? colour : row[x];
        }
    }
    return true;
}

// Draws the commands into the image, where they reach the area: text and boxes straight
// into its pixels, lines and pictures, and text that is not made of whole pixels, with a
// painter, which is made only when one of those comes.
class OpDrawer {
public:
    // The area must lie within the image, because the direct writes rely on it. The pixel pointer
    // is taken once, so the image must keep its buffer while the drawer lives.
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
        // Rows are copied as raw bytes, four to a pixel, so the base must have the image's pixel
        // layout and reach as far as the area.
        for (int y = m_area.top(); y <= m_area.bottom(); ++y)
            std::memcpy(m_pixels.At(m_area.left(), y), base.constScanLine(y) + std::size_t(m_area.left()) * 4,
                        std::size_t(m_area.width()) * 4);
    }
    void operator()(const TextOp& op)
    {
        if (!seams::detail::TextDrawnWithToolkit() && PutGlyphs(m_pixels, op, m_area))
            return;
        // The glyphs may not be placed yet, as the test above can skip PutGlyphs. The flag is
        // separate from the list because an empty list is a valid result: the toolkit lays that
        // line out.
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
            // Heights are 0 because the run is drawn from a point already on the baseline.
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
        // Corners are inclusive: x0 = 2 and x1 = 5 fill four columns. Corners in reverse order
        // give an empty rectangle, and nothing is drawn.
        Fill(m_pixels, Common(QRect(QPoint(op.x0, op.y0), QPoint(op.x1, op.y1)), m_area),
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
        // A picture with a given size replaces the pixels under it instead of blending, unlike the
        // natural-size one above. The mode is put back because later commands share this painter.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(QRect(op.dx, op.dy, op.dw, op.dh), source, QRect(op.sx, op.sy, op.sw, op.sh));
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }

private:
    // Clipped to the area, since commands are passed whole even where they only partly reach it.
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

const QImage& Surface::Impl::Rasterise()
{
    // Comes before the test for changes, so that the comparison with the last face has ended when
    // they are looked at.
    Settle();
    if (imageChanges.Empty())
        return image;
    // Each area gets its own drawer, whose painter ends before the next begins on the same image.
    // Areas may overlap without harm, as each starts again from the background.
    auto redraw = [&](const QRect& area) {
        OpDrawer draw(image, area);
        DrawInto(draw, area, 0);
    };
    if (imageChanges.whole)
        redraw(image.rect());
    else
        for (const QRect& area : imageChanges.rects)
            redraw(Common(area, image.rect()));
    imageChanges.Reset();
    return image;
}

}  // namespace platform
