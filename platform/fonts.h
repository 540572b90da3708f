// The font names the windows ask for.
#pragma once

namespace tokibako {
inline constexpr const char* kGothic = "ＭＳ ゴシック";    // monospaced Japanese Gothic
inline constexpr const char* kPGothic = "ＭＳ Ｐゴシック";  // proportional Japanese Gothic
inline constexpr const char* kSymbols = "Wingdings";
}  // namespace tokibako
