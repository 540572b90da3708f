// Internal: a line of text as a surface draws it: how far it advances, where its glyphs
// stand and which pixels they ink.
#pragma once
#include <QRect>
#include <QtGlobal>

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/draw/font_ids.h"
#include "platform/draw/surface_impl.h"

namespace platform {

// Calls f for each line of a text, CR LF ending a line; the last line may be empty.
template <class F>
void ForEachLine(std::string_view text, F&& f)
{
    // Most prints are one line: a look for the CR, without a search for both characters.
    if (text.find('\r') == std::string_view::npos) {
        f(text);
        return;
    }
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

// The width of a line: the sum of its characters' advances, as the glyphs are drawn
// without kerning; a line of other characters is laid out by the toolkit.
int TextAdvance(fonts::Id font, std::string_view text);
// The same, telling whether the width is that sum.
int TextAdvance(fonts::Id font, std::string_view text, bool& summed);

// The line's glyphs, each at the sum of the advances before it, or none when the line
// needs more than that: characters of other fonts, marks that combine, writing from right
// to left, spacing in percent; the toolkit then lays it out. With kerning off this is the
// layout the toolkit makes, pixel for pixel; laying a line out costs several times as much
// as drawing it, and a face prints five lines.
std::vector<PlacedGlyph> PlaceGlyphs(fonts::Id font, std::string_view text);

// A glyph's place in whole pixels and the fraction of a pixel beyond, in 64ths, as the
// toolkit rounds a place.
struct GlyphPlace {
    int x;
    int sixtyFourths;
};
inline GlyphPlace PlaceOf(int lineX, qreal glyphX)
{
    const int fixed = qRound(glyphX * 64);
    const int whole = fixed >= 0 ? fixed / 64 : -((63 - fixed) / 64);
    return GlyphPlace{lineX + whole, fixed - whole * 64};
}

// The line's glyphs placed and their ink found, once; false when the toolkit lays the
// line out or draws a glyph of it partly, so that its ink is not known pixel for pixel.
bool GlyphsInked(const TextOp& op);

// The line printed again with another text, where its glyphs' ink is known: the glyphs of
// the beginning both texts share, and of the end where it stands as it stood, stay as they
// are, the others are placed anew. Gives the pixels where the two differ: the ink of the
// glyphs that went and of those that came. Nothing, with the line as it was, where a
// glyph of either text is not known pixel for pixel.
std::optional<QRect> RetextGlyphs(TextOp& op, std::string_view text);

// The pixels that the glyphs from `from` up to (not including) `to` ink, or nothing when
// that is not known.
std::optional<QRect> InkOf(const TextOp& op, std::size_t from, std::size_t to);

inline bool ContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The next character of UTF-8 text from the byte `at`, which moves past it, or 0xFFFFFFFF
// where the text is not well formed.
inline char32_t NextCharacter(std::string_view text, std::size_t& at)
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

// The characters of UTF-8 text.
std::size_t Characters(std::string_view text);

}  // namespace platform
