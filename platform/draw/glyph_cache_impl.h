// Internal: the characters of the windows' fonts, ready to be put onto a surface's image.
//
// The fonts are drawn without smoothing, so a glyph's ink is a set of whole pixels. Each
// glyph is drawn once by the toolkit, at each fraction of a pixel it comes to stand at, and
// kept as the pixels it inked; a line is then drawn by setting those pixels in its colour,
// without a painter, a layout or a look-up in the font.
#pragma once
#include <QtGlobal>

#include <cstdint>
#include <vector>

#include "platform/draw/font_ids.h"

namespace platform::glyphs {

// A character of a font: its glyph and how far it moves the pen, letter spacing included.
// Not plain when the toolkit must lay it out (it combines, turns the direction of writing, or
// the font lacks it).
struct Ink;
struct Character {
    quint32 glyph = 0;
    qreal advance = 0;
    bool plain = false;
    // The glyph's ink with its origin on a pixel's edge, once asked for: where most glyphs
    // of a monospaced line stand.
    mutable const Ink* inkOnEdge = nullptr;
};
const Character& CharacterOf(fonts::Id font, char32_t c);

// The pixels a glyph inks, relative to its origin on the baseline. Not plain when the toolkit
// drew any pixel of it partly (a font drawn smoothed after all): such a glyph is drawn by
// the toolkit itself.
struct Ink {
    int left = 0, top = 0, width = 0, height = 0;
    std::vector<std::uint8_t> pixels;  // width x height, row by row: 1 inked
    bool plain = true;
};
// The ink of the glyph with its origin `sixtyFourths` / 64 of a pixel right of a pixel's edge.
const Ink& InkOf(fonts::Id font, quint32 glyph, int sixtyFourths);
// The same for a character's glyph, found without a search where it stands on an edge.
inline const Ink& InkOf(fonts::Id font, const Character& c, int sixtyFourths)
{
    if (sixtyFourths != 0)
        return InkOf(font, c.glyph, sixtyFourths);
    if (!c.inkOnEdge)
        c.inkOnEdge = &InkOf(font, c.glyph, 0);
    return *c.inkOnEdge;
}

}  // namespace platform::glyphs
