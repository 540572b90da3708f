// Internal: the surface keeps the drawing commands of its face and draws them into its
// image only when someone looks at it. A face built again is compared with the last one
// command by command as it is drawn, so a face that came out the same costs no drawing
// and no repaint, and one that differs costs only the places where it differs.
#pragma once
#include <QImage>
#include <QtGlobal>
#include <QRect>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/draw/font_ids.h"
#include "platform/surface.h"

namespace platform {

namespace glyphs {
struct Ink;
}

// A glyph of a line at its place: its origin's distance from the line's start, and its ink
// there, found when the line is first drawn; and its ink at a scaled screen's resolution,
// found when it is first drawn there.
struct PlacedGlyph {
    quint32 glyph;
    qreal x;
    const glyphs::Ink* ink = nullptr;
    const glyphs::Ink* scaledInk = nullptr;
    // The pixels that this glyph and those before it ink, from the line's start on its
    // baseline: a line printed again with another end keeps those of its beginning.
    QRect inkedSoFar;
};

struct TextOp {
    fonts::Id font;
    Colour colour;
    int x, y;   // pixels, top-left of the text
    int width;  // pixels the text advances
    std::string text;
    // The text's glyphs, placed when it is first drawn; none when the toolkit lays it out.
    mutable std::vector<PlacedGlyph> glyphs;
    mutable bool glyphsMade = false;
    bool widthSummed = false;  // the width is the sum of the characters' advances
    // Whether every glyph has its ink, and it is made of whole pixels, once worked out.
    mutable bool inksKnown = false, inksPlain = false;
    // The pixels the whole line inks, once worked out; none where not known.
    mutable std::optional<QRect> inked;
    mutable bool inkedKnown = false;
    // At a scaled screen's resolution (surface_scaled.cpp): the font of the device's size,
    // and how many glyphs from the first have their ink there, made of whole pixels; a glyph
    // whose ink there is not (blocked) has the toolkit lay the line out.
    mutable qreal scaledAt = 0;
    mutable fonts::Id scaledFont = -1;
    mutable std::size_t scaledInked = 0;
    mutable bool scaledBlocked = false;
    bool operator==(const TextOp& o) const
    {
        return font == o.font && colour == o.colour && x == o.x && y == o.y && text == o.text;
    }
};
struct LineOp {
    Colour colour;
    int width;
    int x0, y0, x1, y1;
    bool operator==(const LineOp&) const = default;
};
struct BoxOp {
    Colour colour;
    int x0, y0, x1, y1;  // inclusive corners
    bool operator==(const BoxOp&) const = default;
};
struct PictureOp {
    const Picture* picture;
    int dx, dy, dw, dh, sx, sy, sw, sh;  // pixels; a zero size means the natural one
    bool operator==(const PictureOp&) const = default;
};
using DrawOp = std::variant<TextOp, LineOp, BoxOp, PictureOp>;

// Sums of rectangles that every tick makes several times over, inline: the toolkit's own
// are calls into its library. An empty rectangle holds nothing and adds nothing.
inline QRect Joined(const QRect& a, const QRect& b)
{
    if (a.isEmpty())
        return b;
    if (b.isEmpty())
        return a;
    return QRect(QPoint(std::min(a.left(), b.left()), std::min(a.top(), b.top())),
                 QPoint(std::max(a.right(), b.right()), std::max(a.bottom(), b.bottom())));
}
inline QRect Common(const QRect& a, const QRect& b)
{
    const QRect r(QPoint(std::max(a.left(), b.left()), std::max(a.top(), b.top())),
                  QPoint(std::min(a.right(), b.right()), std::min(a.bottom(), b.bottom())));
    return r.isEmpty() ? QRect() : r;
}
inline bool Meet(const QRect& a, const QRect& b)
{
    return !a.isEmpty() && !b.isEmpty() && a.left() <= b.right() && b.left() <= a.right() && a.top() <= b.bottom() &&
           b.top() <= a.bottom();
}

// Logical pixels that a place drawn at a scaled screen's resolution may reach beyond its
// logical one: a glyph of the device's size inks a device pixel or so past the logical
// glyph's ink, and the edges of logical pixels fall between device ones.
constexpr int kScaledRoom = 2;

// The device pixel where a logical pixel's edge falls at a scale.
inline int ScaledEdge(qreal logical, qreal scale)
{
    return int(std::lround(logical * scale));
}
// The device pixels of logical ones: neighbours share their edges, so boxes side by side
// still meet without a gap or an overlap.
inline QRect ScaledCover(const QRect& r, qreal scale)
{
    return QRect(QPoint(ScaledEdge(r.left(), scale), ScaledEdge(r.top(), scale)),
                 QPoint(ScaledEdge(r.right() + 1, scale) - 1, ScaledEdge(r.bottom() + 1, scale) - 1));
}

// The pixels a command may touch: where a text's ink is known, just that.
QRect RectOf(const DrawOp& op);
QRect RectOf(const TextOp& op);

// Places where the picture may have changed, kept few: one that touches another joins it.
struct Changes {
    std::vector<QRect> rects;
    bool whole = false;
    void Add(const QRect& r, const QRect& bounds);
    void All() { whole = true; rects.clear(); }
    void Reset() { whole = false; rects.clear(); }
    bool Empty() const { return !whole && rects.empty(); }
};

struct Surface::Impl {
    int width, height;  // pixels
    Colour back;

    // Drawing state.
    float penX = 0, penY = 0;
    Colour fore = 0;
    std::string fontName;
    float fontSize = 9;
    bool bold = false, italic = false;
    int drawWidth = 1;
    mutable fonts::Id fontId = -1;  // of the font above, or -1 until asked for
    // The fonts printed in lately, found again without a look through every font: a face
    // switches between three every tick.
    struct RecentFont {
        std::string name;
        float size = 0;
        bool bold = false, italic = false;
        fonts::Id id = -1;
    };
    mutable std::array<RecentFont, 4> recentFonts;
    mutable std::size_t recentNext = 0;

    // What has been drawn: the image as it stood at the last clear or compaction
    // (plain back colour when baseIsClear), then the commands since. Past `count` the
    // list still holds the rest of the face before the last clear, for the commands
    // of this face to be compared with; it goes once the face is settled.
    QImage base;
    bool baseIsClear = true;
    std::vector<DrawOp> ops;
    std::size_t count = 0;

    // The image with every command drawn, brought up to date on demand, and what of it
    // has still to be drawn again; what has still to reach the screen.
    QImage image;
    Changes imageChanges;
    Changes screenChanges;
    // The image at a scaled screen's own resolution, and what of it (in logical pixels) has
    // still to be drawn again (surface_scaled.cpp).
    QImage scaled;
    qreal scaledFactor = 0;
    Changes scaledChanges;

    // Told when the surface was cleared or its drawing changed, so that the owner can
    // schedule a repaint.
    std::function<void()> onChanged;

    Impl(int w, int h, Colour backColour);
    fonts::Id FontId() const;
    void AppendText(fonts::Id font, int x, int y, std::string_view text);
    TextOp NewTextOp(fonts::Id font, int x, int y, std::string_view text) const;
    template <class Op>
    void Append(const Op& op);
    void Clear();
    void Resize(int w, int h);
    // Ends the comparison with the last face: what it had beyond this one goes.
    void Settle();
    const QImage& Rasterise();
    // The image with every command drawn at a device's scale (device pixels to a logical
    // one), its device pixel ratio set to it.
    const QImage& RasteriseAt(qreal scale);
    // A changed place with the room round it that its drawing at a scaled screen's
    // resolution takes: what RasteriseAt draws again of it, in logical pixels.
    QRect WithScaledRoom(const QRect& changed) const
    {
        return Common(changed.adjusted(-kScaledRoom, -kScaledRoom, kScaledRoom, kScaledRoom), QRect(0, 0, width, height));
    }

private:
    void Changed(const QRect& r);
    void Advance();
    // Draws the background and, in their order, the commands that come within room of the
    // area, with a drawer that keeps to the area: a pixel that no command reaches keeps the
    // base's colour, the others take the commands that reach them, as a face drawn afresh.
    template <class Drawer>
    void DrawInto(Drawer& draw, const QRect& area, int room) const
    {
        if (baseIsClear)
            draw.Background(back);
        else
            draw.Background(base);
        for (std::size_t i = 0; i < count; ++i)
            if (Meet(RectOf(ops[i]).adjusted(-room, -room, room, room), area))
                std::visit(draw, ops[i]);
    }
};

}  // namespace platform
