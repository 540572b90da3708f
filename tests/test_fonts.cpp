// The line that tells a user without Japanese fonts what to install.
#include <gtest/gtest.h>

#include "platform/draw/font_check.h"

namespace {

// One row of the table: the families passed in as installed, and whether a warning must come back.
// `what` also becomes the test's name.
struct Installed {
    const char* what;
    std::vector<std::string> families;
    bool warned;
};

// GoogleTest prints a failing row through this; without it the parameter would show as raw bytes.
std::ostream& operator<<(std::ostream& os, const Installed& row)
{
    return os << row.what;
}

class MissingJapaneseFont : public ::testing::TestWithParam<Installed> {};

TEST_P(MissingJapaneseFont, WarnsOnlyWithoutAnyJapaneseFamily)
{
    const std::string line = platform::MissingJapaneseFontLine(GetParam().families);
    // An empty line means no warning, so a row fails both on a missing warning and on a needless
    // one.
    EXPECT_EQ(!line.empty(), GetParam().warned) << line;
    if (GetParam().warned) {
        EXPECT_NE(line.find("fonts-noto-cjk"), std::string::npos) << "names the package to install";
        EXPECT_EQ(line.find('\n'), std::string::npos) << "one line";
    }
}

// The Chinese row differs from an accepted family only in SC for JP, so matching on "CJK" alone
// would fail it.
INSTANTIATE_TEST_SUITE_P(
    Families, MissingJapaneseFont,
    ::testing::Values(Installed{"nothing", {}, true},
                      Installed{"only Latin fonts", {"DejaVu Sans", "DejaVu Sans Mono", "Liberation Serif"}, true},
                      Installed{"Chinese but not Japanese", {"Noto Sans Mono CJK SC", "DejaVu Sans"}, true},
                      Installed{"IPA fonts", {"DejaVu Sans", "IPAGothic", "IPAPGothic"}, false},
                      Installed{"Noto CJK", {"Noto Sans CJK JP", "Noto Sans Mono CJK JP"}, false},
                      Installed{"VL Gothic only", {"VL Gothic"}, false},
                      Installed{"another spelling of the case", {"ipagothic"}, false}),
    [](const auto& info) {
        // Only letters, digits and underscores are valid here and names must be unique, so keep
        // punctuation out of `what`.
        std::string name = info.param.what;  // a test name has no spaces: "only_Latin_fonts"
        for (char& c : name)
            c = c == ' ' ? '_' : c;
        return name;
    });

// On this machine the fonts the project installs are there.
TEST(MissingJapaneseFontHere, IsNotReportedWithTheProjectsFonts)
{
    EXPECT_EQ(platform::MissingJapaneseFontLine(platform::InstalledFontFamilies()), "");
}

}  // namespace
