// Makes the desktop's icons of both programs from their own pixel tables:
//   make_icons FOLDER
// writes FOLDER/hicolor/SIZExSIZE/apps/NAME.png for each theme size.
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "beat/form1.h"
#include "info/icon.h"
#include "platform/picture_file.h"
#include "platform/types.h"

namespace {

constexpr int kSizes[] = {16, 32, 48, 64, 128, 256};

using Rows = std::vector<std::string>;
using Palette = std::vector<std::pair<char, platform::Colour>>;

// small, when not empty, is the picture drawn for 16 x 16 itself; rows give every other size.
bool WriteTheme(const std::filesystem::path& folder, const std::string& name, const Rows& rows,
                const Rows& small, const Palette& palette)
{
    for (int size : kSizes) {
        const Rows& picture = size == 16 && !small.empty() ? small : rows;
        const std::string dimensions = std::to_string(size) + "x" + std::to_string(size);
        const std::filesystem::path apps = folder / "hicolor" / dimensions / "apps";
        std::error_code error;
        std::filesystem::create_directories(apps, error);
        const std::filesystem::path file = apps / (name + ".png");
        if (error || !platform::WritePng(picture, palette, size, file.string())) {
            std::fprintf(stderr, "make_icons: cannot write %s\n", file.c_str());
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_icons FOLDER\n");
        return 2;
    }
    // The clock's 32 x 32 icon gives every size but 16, which has a picture of its own: the
    // 32 x 32 halved drops every other pixel of the circle and rounds its corners unevenly.
    // At 48 the strokes grow by half at most. (The 16 x 16 tray face is another picture, a
    // face, not a clock.) The companion's 16 x 16 icon scales by whole numbers at every size
    // but 48.
    const std::filesystem::path folder = argv[1];
    return WriteTheme(folder, "jp.tokibako.tokibako", tokibako::icon::ProgramIconRows(),
                      tokibako::icon::SmallProgramIconRows(), tokibako::icon::ProgramIconPalette()) &&
                   WriteTheme(folder, "jp.tokibako.kei", kei::IconRows(), {}, kei::IconPalette())
               ? 0
               : 1;
}
