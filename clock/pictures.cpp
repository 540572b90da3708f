/*
 * Holds the tray faces and button pictures as rows of letters, one letter to a pixel, and the
 * palettes that turn those letters into colours. A letter used in a table needs an entry in its
 * palette, except '.', which has none. The fixed tables are built on first call and handed out by
 * reference, while FaceForSize builds a new one from a 16 x 16 face each time.
 */
#include "clock/pictures.h"

namespace tokibako::pictures {

const Rows& NormalFaceRows()
{
    static const Rows rows = {
        "................",
        "................",
        "..WWWWWWWWWWWW..",
        "..WWWWWWWWWWWW..",
        "..WWWWKKKKWWWW..",
        "..WWWKWWWWKWWW..",
        "..WWKWKWWKWKWW..",
        "..WWKWWWWWWKWW..",
        "..WWKWKWWKWKWW..",
        "..WWKWWKKWWKWW..",
        "..WWWKWWWWKWWW..",
        "..WWWWKKKKWWWW..",
        "..WWWWWWWWWWWW..",
        "..WWWWWWWWWWWW..",
        "................",
        "................",
    };
    return rows;
}

const Rows& HiddenFaceRows()
{
    // Differs from the normal face only in rows 8 and 9, so a change to the ring or the eyes
    // belongs in both tables.
    static const Rows rows = {
        "................",
        "................",
        "..WWWWWWWWWWWW..",
        "..WWWWWWWWWWWW..",
        "..WWWWKKKKWWWW..",
        "..WWWKWWWWKWWW..",
        "..WWKWKWWKWKWW..",
        "..WWKWWWWWWKWW..",
        "..WWKWWWWWWKWW..",
        "..WWKWKKKKWKWW..",
        "..WWWKWWWWKWWW..",
        "..WWWWKKKKWWWW..",
        "..WWWWWWWWWWWW..",
        "..WWWWWWWWWWWW..",
        "................",
        "................",
    };
    return rows;
}

Rows FaceForSize(const Rows& face, int size)
{
    // In the 16 x 16 face the drawing fills rows and columns 4 to 11, and the white square
    // reaches two pixels beyond it on every side.
    constexpr int kFrom = 4, kDrawn = 8, kWhite = 2;
    const int drawn = 2 * kDrawn;
    // Size 22 gives an edge of 1 and 24 gives 2. Below 20 the edge turns negative and the loops
    // would index outside the rows.
    const int edge = (size - drawn) / 2 - kWhite;
    Rows rows(std::size_t(size), std::string(std::size_t(size), '.'));
    for (int y = edge; y < size - edge; ++y)
        for (int x = edge; x < size - edge; ++x)
            rows[std::size_t(y)][std::size_t(x)] = 'W';
    const int at = edge + kWhite;
    // Halving the target index doubles each pixel: y 0 and 1 read row 4, y 14 and 15 read row 11.
    for (int y = 0; y < drawn; ++y)
        for (int x = 0; x < drawn; ++x)
            rows[std::size_t(at + y)][std::size_t(at + x)] = face[std::size_t(kFrom + y / 2)][std::size_t(kFrom + x / 2)];
    return rows;
}

const Palette& FacePalette()
{
    static const Palette palette = {{'W', platform::RGB(255, 255, 255)}, {'K', platform::RGB(0, 0, 0)}};
    return palette;
}

const Rows& ButtonStripRows()
{
    // Four faces of 8 columns: a cross twice, then a wedge twice. The second of each pair has a
    // grey border all round and its mark one row lower.
    static const Rows rows = {
        "WWWWWWWGGGGGGGGGWWWWWWWGGGGGGGGG",
        "WKSSSSKGGSSSSSSGWSSSSSSGGSSSSSSG",
        "WSKSSKSGGKSSSSKGWSSSSSSGGSSSSSSG",
        "WSSKKSSGGSKSSKSGWSKKKKSGGSSSSSSG",
        "WSSKKSSGGSSKKSSGWSSKKSSGGSKKKKSG",
        "WSKSSKSGGSSKKSSGWSSSSSSGGSSKKSSG",
        "WKSSSSKGGSKSSKSGWSSSSSSGGSSSSSSG",
        "WGGGGGGGGKGGGGKGWGGGGGGGGGGGGGGG",
    };
    return rows;
}

const Palette& StripPalette()
{
    static const Palette palette = {{'W', platform::RGB(255, 255, 255)}, {'S', platform::RGB(192, 192, 192)},
                                    {'G', platform::RGB(128, 128, 128)}, {'K', platform::RGB(0, 0, 0)}};
    return palette;
}

}  // namespace tokibako::pictures
