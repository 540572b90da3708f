// Text in the system's ANSI code page, which is Shift-JIS (CP932) for this program.
#pragma once
#include <string>
#include <string_view>

namespace platform {

// The CP932 bytes of a UTF-8 text; a character without a code there becomes "?".
// A zero character becomes a zero byte.
std::string TextToAnsi(std::string_view text);
// The UTF-8 text of CP932 bytes; a byte sequence that is no character becomes "?".
std::string AnsiToText(std::string_view bytes);

}  // namespace platform
