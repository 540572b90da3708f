/*
 * Supplies small pictures as rows of letters, one letter per pixel, with a palette that turns each
 * letter into a colour. Each function hands out a reference to a table built on its first call and
 * kept from then on, so callers need not copy it. A letter used in the rows must also have an
 * entry in the matching palette, except the dot of the transparent pixels.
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

// Differs from the normal face only in rows 8 and 9, counted from 0, where the mouth is.
const Rows& HiddenFaceRows()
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

const Palette& FacePalette()
{
    static const Palette palette = {{'W', platform::RGB(255, 255, 255)}, {'K', platform::RGB(0, 0, 0)}};
    return palette;
}

// Four 8 x 8 faces side by side, face i starting at column 8 * i. The second and fourth repeat the
// symbol of the one before it a row lower, with a grey left and top edge.
const Rows& ButtonStripRows()
{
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
