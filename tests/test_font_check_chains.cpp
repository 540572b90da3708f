// Any one Japanese family that the windows' fonts fall back on is enough: with it alone
// installed, the start does not claim that Japanese text shows as boxes.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "platform/draw/font_check.h"

namespace {

// The Japanese families of the fallback chains of "ＭＳ ゴシック" (bold and regular) and
// "ＭＳ Ｐゴシック", as the font resolver lists them.
const char* const kChainFamilies[] = {
    "Noto Sans Mono CJK JP", "Noto Sans CJK JP", "IPAGothic", "IPAPGothic", "IPAexGothic", "VL Gothic", "VL PGothic",
};

class JapaneseFamilyAlone : public ::testing::TestWithParam<const char*> {};

TEST_P(JapaneseFamilyAlone, IsEnoughForTheMissingFontCheck)
{
    EXPECT_EQ(platform::MissingJapaneseFontLine({"DejaVu Sans", GetParam(), "DejaVu Sans Mono"}), "");
}

INSTANTIATE_TEST_SUITE_P(Chains, JapaneseFamilyAlone, ::testing::ValuesIn(kChainFamilies),
                         [](const auto& info) {
                             std::string name;
                             for (const char c : std::string(info.param))
                                 if (std::isalnum(static_cast<unsigned char>(c)))
                                     name += c;
                             return name;
                         });

}  // namespace
