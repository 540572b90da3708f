#include "platform/draw/text_line.h"

#include <algorithm>
#include <string>

#include "platform/draw/fonts.h"
#include "platform/draw/glyph_cache_impl.h"

namespace platform {
namespace {

// Whether a character stands on its own in a line: it neither combines with its
// neighbours nor turns the direction of writing, so the line is as wide as its characters.
bool StandsAlone(char32_t c)
{
    return c < 0x0300 || (c >= 0x3000 && c < 0xA000) || (c >= 0xFF00 && c < 0xFFF0);
}

}  // namespace

int TextAdvance(fonts::Id font, std::string_view text)
{
    bool summed;
    return TextAdvance(font, text, summed);
}

int TextAdvance(fonts::Id font, std::string_view text, bool& summed)
{
    int width = 0;
    summed = true;
    for (std::size_t at = 0; at < text.size();) {
        const char32_t c = NextCharacter(text, at);
        if (!StandsAlone(c)) {
            summed = false;
            return fonts::ResolveId(font).metrics.horizontalAdvance(
                fonts::MapText(fonts::KeyOf(font), std::string(text)));
        }
        width += fonts::AdvanceOf(font, c);
    }
    return width;
}

namespace {

// The pixels a glyph inks, from the line's start on its baseline: where it stands on the
// line is a whole number of pixels from the start and a fraction that does not change
// with the start.
QRect RelativeInk(const PlacedGlyph& g)
{
    const glyphs::Ink& ink = *g.ink;
    if (ink.width <= 0)
        return QRect();
    return QRect(PlaceOf(0, g.x).x + ink.left, ink.top, ink.width, ink.height);
}

}  // namespace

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
        placed.push_back({character.glyph, x, nullptr, nullptr, QRect()});
        x += character.advance;
    }
    return placed;
}

bool GlyphsInked(const TextOp& op)
{
    if (op.inksKnown)
        return op.inksPlain;
    if (!op.glyphsMade) {
        op.glyphs = PlaceGlyphs(op.font, op.text);
        op.glyphsMade = true;
    }
    op.inksKnown = true;
    op.inksPlain = false;
    if (op.glyphs.empty())
        return false;
    QRect soFar;
    for (PlacedGlyph& g : op.glyphs) {
        if (!g.ink)
            g.ink = &glyphs::InkOf(op.font, g.glyph, PlaceOf(op.x, g.x).sixtyFourths);
        if (!g.ink->plain)
            return false;
        soFar = Joined(soFar, RelativeInk(g));
        g.inkedSoFar = soFar;
    }
    op.inksPlain = true;
    return true;
}

namespace {

// The pixels a glyph inks at its place on the line.
inline QRect GlyphInk(const TextOp& op, const PlacedGlyph& g, int baseline)
{
    return RelativeInk(g).translated(op.x, baseline);
}

// Where the glyphs from `from` on stand once a line's pen is at x, with their ink: the
// characters of the text from the byte `at`. False where one is not a plain glyph of the
// font made of whole pixels.
bool PlaceFrom(const TextOp& op, std::string_view text, std::size_t at, qreal x, QRect soFar,
               std::vector<PlacedGlyph>& placed)
{
    while (at < text.size()) {
        const char32_t c = NextCharacter(text, at);
        if (c == 0xFFFFFFFF)
            return false;
        const glyphs::Character& character = glyphs::CharacterOf(op.font, c);
        if (!character.plain)
            return false;
        const glyphs::Ink& ink = glyphs::InkOf(op.font, character, PlaceOf(op.x, x).sixtyFourths);
        if (!ink.plain)
            return false;
        PlacedGlyph& g = placed.emplace_back(PlacedGlyph{character.glyph, x, &ink, nullptr, QRect()});
        soFar = Joined(soFar, RelativeInk(g));
        g.inkedSoFar = soFar;
        x += character.advance;
    }
    return true;
}

// The width of a text's end, where every character of it stands alone: the sum of their advances.
std::optional<int> SummedAdvance(fonts::Id font, std::string_view text)
{
    bool summed;
    const int width = TextAdvance(font, text, summed);
    return summed ? std::optional<int>(width) : std::nullopt;
}

}  // namespace

std::optional<QRect> RetextGlyphs(TextOp& op, std::string_view text)
{
    if (!GlyphsInked(op))
        return std::nullopt;
    const std::string_view before = op.text;
    const std::size_t shorter = std::min(before.size(), text.size());
    std::size_t prefix = 0, first = 0;  // bytes and characters the texts begin with alike
    while (prefix < shorter && before[prefix] == text[prefix])
        first += !ContinuationByte(text[prefix++]);
    while (prefix > 0 && prefix < text.size() && ContinuationByte(text[prefix]))
        first -= !ContinuationByte(text[--prefix]);
    // The pen where the first glyph that changes stands: the glyphs before it advance it as
    // they did, by the same sums.
    qreal x = 0;
    if (first < op.glyphs.size()) {
        x = op.glyphs[first].x;
    } else if (first > 0) {
        // The old text is the beginning of the new one: the pen stands past its last glyph.
        std::size_t last = prefix - 1;
        while (last > 0 && ContinuationByte(before[last]))
            --last;
        x = op.glyphs[first - 1].x + glyphs::CharacterOf(op.font, NextCharacter(before, last)).advance;
    }
    static std::vector<PlacedGlyph> placed;
    placed.clear();
    if (!PlaceFrom(op, text, prefix, x, first > 0 ? op.glyphs[first - 1].inkedSoFar : QRect(), placed))
        return std::nullopt;
    // The glyphs at the end that stand as they stood (the " PM" of a time) are left alone.
    const std::size_t oldCount = op.glyphs.size(), newCount = first + placed.size();
    std::size_t same = 0;
    while (same < oldCount - first && same < placed.size()) {
        const PlacedGlyph& o = op.glyphs[oldCount - 1 - same];
        const PlacedGlyph& n = placed[placed.size() - 1 - same];
        if (o.glyph != n.glyph || o.x != n.x)
            break;
        ++same;
    }
    const int baseline = op.y + fonts::ResolveId(op.font).ascent;
    QRect changed;
    for (std::size_t i = first; i < oldCount - same; ++i)
        changed = Joined(changed, GlyphInk(op, op.glyphs[i], baseline));
    for (std::size_t i = 0; i < placed.size() - same; ++i)
        changed = Joined(changed, GlyphInk(op, placed[i], baseline));
    // A line of characters that each stand alone is as wide as their advances: the end's
    // that went less the end's that came.
    const std::optional<int> went = op.widthSummed ? SummedAdvance(op.font, before.substr(prefix)) : std::nullopt;
    const std::optional<int> came = went ? SummedAdvance(op.font, text.substr(prefix)) : std::nullopt;
    if (came) {
        op.width += *came - *went;
    } else {
        op.width = TextAdvance(op.font, text, op.widthSummed);
    }
    op.glyphs.resize(first);
    op.glyphs.insert(op.glyphs.end(), placed.begin(), placed.end());
    op.text.assign(text);
    op.inked = newCount > 0 ? op.glyphs.back().inkedSoFar.translated(op.x, baseline) : QRect();
    op.inkedKnown = true;
    if (first <= op.scaledInked) {
        op.scaledInked = first;
        op.scaledBlocked = false;
    }
    return changed;
}

std::optional<QRect> InkOf(const TextOp& op, std::size_t from, std::size_t to)
{
    if (!GlyphsInked(op))
        return std::nullopt;
    const int baseline = op.y + fonts::ResolveId(op.font).ascent;
    QRect inked;
    for (std::size_t i = from; i < to && i < op.glyphs.size(); ++i)
        inked = Joined(inked, GlyphInk(op, op.glyphs[i], baseline));
    return inked;
}

std::size_t Characters(std::string_view text)
{
    std::size_t n = 0;
    for (char c : text)
        n += !ContinuationByte(c);
    return n;
}

}  // namespace platform
