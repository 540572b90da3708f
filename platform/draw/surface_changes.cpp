// Where a face differs from the last: each command is compared with the one drawn at its
// place last time, and only the pixels where they differ are marked for drawing and
// sending to the screen.
#include "platform/draw/surface_impl.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "platform/draw/fonts.h"
#include "platform/draw/text_line.h"
#include "platform/draw/units_impl.h"
#include "platform/picture.h"

namespace platform {
namespace {

// A long run of drawing without a clear is folded into the base image.
constexpr std::size_t kMaxOps = 256;
constexpr std::size_t kMaxPlaces = 16;

// Room around a line of text for accents, marks, italic overhang and glyphs of other
// fonts that reach beyond its cells.
int TextRoom(fonts::Id font) { return 2 + fonts::KeyOf(font).pixelSize / 2; }

QRect TextRect(const TextOp& t, int fromX, int toX)
{
    const int room = TextRoom(t.font);
    const int lineHeight = std::max(fonts::ResolveId(t.font).lineHeight, fonts::KeyOf(t.font).pixelSize);
    return QRect(QPoint(fromX - room, t.y - room), QPoint(toX + room, t.y + lineHeight + room));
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

}  // namespace

QRect RectOf(const TextOp& t)
{
    // Where the glyphs' ink is known, just that: a changed digit or a creature's step then
    // redraws and sends a few pixels, not a margin round them.
    if (!t.inkedKnown) {
        t.inked = InkOf(t, 0, SIZE_MAX);
        t.inkedKnown = true;
    }
    return t.inked ? *t.inked : TextRect(t, t.x, t.x + t.width);
}

QRect RectOf(const DrawOp& op)
{
    struct {
        QRect operator()(const TextOp& t) const { return RectOf(t); }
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

void Changes::Add(const QRect& r, const QRect& bounds)
{
    if (whole)
        return;
    QRect add = Common(r, bounds);
    if (add.isEmpty())
        return;
    // A rectangle that touches or overlaps one already there joins it, and the joined
    // one may then reach others: few, compact places mean few requests to the X server.
    for (std::size_t i = 0; i < rects.size();) {
        if (Meet(rects[i].adjusted(-1, -1, 1, 1), add)) {
            add = Joined(add, rects[i]);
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

void Surface::Impl::Changed(const QRect& r)
{
    const QRect bounds(0, 0, width, height);
    imageChanges.Add(r, bounds);
    screenChanges.Add(r, bounds);
    scaledChanges.Add(r, bounds);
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
            if (old->x != x)
                old->scaledInked = 0, old->scaledBlocked = false;  // the device pixels fall otherwise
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
            // A line of plain glyphs keeps those it shares with its old text; at a scaled
            // screen's resolution each glyph stands where its logical place falls, so there
            // too only the glyphs that changed are drawn again.
            if (const std::optional<QRect> changed = RetextGlyphs(*old, text)) {
                Changed(*changed);
                Advance();
                return;
            }
            TextOp next = NewTextOp(font, x, y, text);
            Changed(ChangedCells(*old, next));
            // A line the toolkit lays out stands where the device's font puts it at a scaled
            // screen's resolution: the same beginning of a line may come out otherwise, and the
            // whole of both lines is drawn again there, and put on the screen.
            const QRect both = Joined(RectOf(*old), RectOf(next));
            scaledChanges.Add(both, QRect(0, 0, width, height));
            if (scaledFactor != 0)
                screenChanges.Add(both, QRect(0, 0, width, height));
            *old = std::move(next);
            Advance();
            return;
        }
    }
    Append(NewTextOp(font, x, y, text));
}

TextOp Surface::Impl::NewTextOp(fonts::Id font, int x, int y, std::string_view text) const
{
    TextOp op{};
    op.font = font;
    op.colour = fore;
    op.x = x;
    op.y = y;
    op.width = TextAdvance(font, text, op.widthSummed);
    op.text = std::string(text);
    return op;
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

// The commands other than text, as the surface's drawing calls append them.
template void Surface::Impl::Append(const LineOp&);
template void Surface::Impl::Append(const BoxOp&);
template void Surface::Impl::Append(const PictureOp&);

}  // namespace platform
