// Internal: each font a surface asks for gets a small number once, so that drawing
// commands carry and compare an integer, and a tick finds its font without a search
// through names.
#pragma once
#include <QRawFont>

#include <string>

#include "platform/draw/fonts.h"

namespace platform::fonts {

using Id = int;

// The number of the font with these attributes; the same attributes always give the same number.
Id Intern(const std::string& name, int pixelSize, bool bold, bool italic);
const Key& KeyOf(Id id);
const Resolved& ResolveId(Id id);
// The glyphs of the font, for drawing a line without laying it out.
const QRawFont& RawFontOf(Id id);
// How far one character advances the pen in the font, letter spacing included; remembered,
// so that measuring a line of known characters lays nothing out.
int AdvanceOf(Id id, char32_t c);

}  // namespace platform::fonts
