#include "platform/draw/text_line.h"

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

}  // namespace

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

std::size_t Characters(std::string_view text)
{
    std::size_t n = 0;
    for (char c : text)
        n += !ContinuationByte(c);
    return n;
}

}  // namespace platform
