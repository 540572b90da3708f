// The system's font names that the programs' windows ask for.
#pragma once

namespace platform {
inline constexpr const char* kGothic = "ＭＳ ゴシック";    // monospaced Japanese Gothic
inline constexpr const char* kPGothic = "ＭＳ Ｐゴシック";  // proportional Japanese Gothic
inline constexpr const char* kSymbols = "Wingdings";
}  // namespace platform
