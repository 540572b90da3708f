/*
 * Holds the program's icon as rows of text, one character a pixel, and the palette that gives the
 * letters their colours. Each table is built on the first call of its function and lives until the
 * program ends, so a caller may keep the reference. Rows and palette go together, as when Form2
 * builds its picture from both: a new letter in the rows needs an entry in the palette, while the
 * dot has none and marks a transparent pixel.
 */
#include "info/icon.h"

namespace tokibako::icon {

const std::vector<std::string>& ProgramIconRows()
{
    // An edit has to keep 32 rows of 32 characters; the first is 4 dots, 24 K and 4 dots.
    static const std::vector<std::string> rows = {
        "....KKKKKKKKKKKKKKKKKKKKKKKK....",
        "..KKKKKKKKKKKKKKKKKKKKKKKKKKKK..",
        ".KKKWWWWWWWWWWWWWWWWWWWWWWWWKKK.",
        ".KKWWWWWWWWWWWWWWWWWWWWWWWWWWKK.",
        "KKWWWWWWWWWWWKKKKKKWWWWWWWWWWWKK",
        "KKWWWWWWWWKKKKKKKKKKKKWWWWWWWWKK",
        "KKWWWWWWWKKKWWWWWWWWKKKWWWWWWWKK",
        "KKWWWWWWKKWWWWWKKWWWWWKKWWWWWWKK",
        "KKWWWWWKKWWWWWWKKWWWWWWKKWWWWWKK",
        "KKWWWWKKWWWWWWWWWWWWWWWWKKWWWWKK",
        "KKWWWKKWWWWWWWWKKWWWWWWWWKKWWWKK",
        "KKWWWKKWWWWWWWWKKWWWWWWWWKKWWWKK",
        "KKWWWKWWWWWWWWWKKWWWWWWWWWKWWWKK",
        "KKWWKKWWWWWWWWWKKWWWWWWWWWKKWWKK",
        "KKWWKKWWWWWWWWWKKWWWWWWWWWKKWWKK",
        "KKWWKKWKKWWWWWWKKKKKKWWKKWKKWWKK",
        "KKWWKKWKKWWWWWWKKKKKKWWKKWKKWWKK",
        "KKWWKKWWWWWWWWWWWWWWWWWWWWKKWWKK",
        "KKWWKKWWWWWWWWWWWWWWWWWWWWKKWWKK",
        "KKWWWKWWWWWWWWWWWWWWWWWWWWKWWWKK",
        "KKWWWKKWWWWWWWWWWWWWWWWWWKKWWWKK",
        "KKWWWKKWWWWWWWWWWWWWWWWWWKKWWWKK",
        "KKWWWWKKWWWWWWWWWWWWWWWWKKWWWWKK",
        "KKWWWWWKKWWWWWWKKWWWWWWKKWWWWWKK",
        "KKWWWWWWKKWWWWWKKWWWWWKKWWWWWWKK",
        "KKWWWWWWWKKKWWWWWWWWKKKWWWWWWWKK",
        "KKWWWWWWWWKKKKKKKKKKKKWWWWWWWWKK",
        "KKWWWWWWWWWWWKKKKKKWWWWWWWWWWWKK",
        ".KKWWWWWWWWWWWWWWWWWWWWWWWWWWKK.",
        ".KKKWWWWWWWWWWWWWWWWWWWWWWWWKKK.",
        "..KKKKKKKKKKKKKKKKKKKKKKKKKKKK..",
        "....KKKKKKKKKKKKKKKKKKKKKKKK....",
    };
    return rows;
}

// The width is even, so a one-pixel hand cannot stand in the exact middle: it is in column 7
// counted from 0, with four white pixels to the circle on its left and five on its right.
const std::vector<std::string>& SmallProgramIconRows()
{
    // One-pixel strokes: a box with two-step corners, a twelve-pixel circle with a mark
    // at 12, 3, 6 and 9 pointing inwards, and the hands at three o'clock.
    static const std::vector<std::string> rows = {
        "..KKKKKKKKKKKK..",
        ".KWWWWWWWWWWWWK.",
        "KWWWWWKKKKWWWWWK",
        "KWWWKKWKWWKKWWWK",
        "KWWKWWWWWWWWKWWK",
        "KWWKWWWKWWWWKWWK",
        "KWKWWWWKWWWWWKWK",
        "KWKWWWWKWWWWWKWK",
        "KWKKWWWKKKWWKKWK",
        "KWKWWWWWWWWWWKWK",
        "KWWKWWWWWWWWKWWK",
        "KWWKWWWWWWWWKWWK",
        "KWWWKKWKWWKKWWWK",
        "KWWWWWKKKKWWWWWK",
        ".KWWWWWWWWWWWWK.",
        "..KKKKKKKKKKKK..",
    };
    return rows;
}

const std::vector<std::pair<char, platform::Colour>>& ProgramIconPalette()
{
    // White needs an entry of its own, since the inside of the box is opaque and only the corners
    // are clear.
    static const std::vector<std::pair<char, platform::Colour>> palette = {
        {'K', platform::RGB(0, 0, 0)},
        {'W', platform::RGB(255, 255, 255)},
    };
    return palette;
}

}  // namespace tokibako::icon
