// The notification-area icon's pictures as an icon theme of the icon's own, for hosts
// that look an icon up by its name: a file for each size, each as drawn, in a fresh
// folder that only this user may enter, in the runtime folder where that is the user's
// own and private, else in /tmp, else nowhere; removed with everything in it, following
// no link; and when its run ended without removing it, removed at the next start, but
// only then.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QIcon>
#include <QImage>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "clock/pictures.h"
#include "platform/draw/picture_impl.h"
#include "platform/picture.h"
#include "platform/tray/sni/icon_theme.h"
#include "test_temp_folder.h"

namespace tokibako {
namespace {

namespace fs = std::filesystem;

constexpr uid_t kOtherUser = 65534;  // nobody

std::unique_ptr<platform::Picture> Face(const pictures::Rows& rows)
{
    return std::make_unique<platform::Picture>(
        rows, pictures::FacePalette(),
        std::vector<pictures::Rows>{pictures::FaceForSize(rows, 22), pictures::FaceForSize(rows, 24)});
}

QIcon IconOf(const platform::Picture& picture)
{
    return picture.impl().icon;
}

std::string Text(const fs::path& path)
{
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

mode_t ModeOf(const fs::path& path)
{
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// The size folders of the theme, as a host finds them in its index.
const std::vector<std::string> kSizeFolders = {"16x16/apps", "22x22/apps", "24x24/apps",
                                                "32x32/apps", "48x48/apps", "64x64/apps"};

class IconThemeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        runtime = temp.path() / "runtime";
        fs::create_directory(runtime);
        fs::permissions(runtime, fs::perms::owner_all);
    }

    TempFolder temp;
    fs::path runtime;
    std::unique_ptr<platform::Picture> normal = Face(pictures::NormalFaceRows());
    std::unique_ptr<platform::Picture> hidden = Face(pictures::HiddenFaceRows());
};

TEST_F(IconThemeTest, EachSizeOfEachLookIsAFileAsDrawn)
{
    platform::IconTheme theme({runtime.string()});
    const QString shownName = theme.NameOf(IconOf(*normal));
    ASSERT_FALSE(shownName.isEmpty());
    const fs::path icons = theme.Path().toStdString();
    const fs::path folder = icons.parent_path();
    EXPECT_EQ(folder.parent_path(), runtime);
    // Named for the program (the test's here) and what it holds.
    const std::string prefix = QCoreApplication::applicationName().toStdString() + "-icons-";
    EXPECT_EQ(folder.filename().string().rfind(prefix, 0), 0u) << folder;
    EXPECT_EQ(ModeOf(folder), 0700u);
    EXPECT_EQ(icons.filename(), "icons");

    // One folder of pictures of a fixed size for each size that panels show.
    const std::string index = Text(icons / "hicolor" / "index.theme");
    std::string folders;
    for (const std::string& f : kSizeFolders)
        folders += (folders.empty() ? "" : ",") + f;
    EXPECT_NE(index.find("[Icon Theme]\n"), std::string::npos) << index;
    EXPECT_NE(index.find("\nDirectories=" + folders + "\n"), std::string::npos) << index;
    for (int size : platform::kIconSizes) {
        const std::string section = "[" + std::to_string(size) + "x" + std::to_string(size) + "/apps]\nSize=" +
                                    std::to_string(size) + "\nContext=Applications\nType=Fixed\n";
        EXPECT_NE(index.find(section), std::string::npos) << index;
    }

    // The other look is there before anyone asks for it, under a name of its own.
    std::size_t files = 0;
    for (const auto& entry : fs::directory_iterator(icons / "hicolor" / "16x16" / "apps"))
        files += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 2u);
    const QString hiddenName = theme.NameOf(IconOf(*hidden));
    EXPECT_NE(hiddenName, shownName);
    EXPECT_EQ(theme.NameOf(IconOf(*normal)), shownName);

    for (const auto& [picture, name] : {std::pair{normal.get(), shownName}, std::pair{hidden.get(), hiddenName}}) {
        const QList<QImage> drawn = platform::IconAtSizes(platform::DrawingsOf(IconOf(*picture)));
        ASSERT_EQ(drawn.size(), qsizetype(kSizeFolders.size()));
        for (std::size_t i = 0; i < kSizeFolders.size(); ++i) {
            const fs::path file = icons / "hicolor" / kSizeFolders[i] / (name.toStdString() + ".png");
            SCOPED_TRACE(file.string());
            EXPECT_EQ(ModeOf(file), 0600u);
            const QImage read = QImage(QString::fromStdString(file.string())).convertToFormat(QImage::Format_ARGB32);
            EXPECT_EQ(read.width(), platform::kIconSizes[i]);
            EXPECT_EQ(read, drawn[qsizetype(i)].convertToFormat(QImage::Format_ARGB32));
        }
    }
}

TEST_F(IconThemeTest, RemovedWithEverythingInItFollowingNoLink)
{
    const fs::path outside = temp.path() / "outside";
    fs::create_directories(outside / "kept");
    std::ofstream(outside / "kept" / "file") << "kept";
    fs::path folder;
    {
        platform::IconTheme theme({runtime.string()});
        ASSERT_FALSE(theme.NameOf(IconOf(*normal)).isEmpty());
        folder = fs::path(theme.Path().toStdString()).parent_path();
        fs::create_directory_symlink(outside / "kept", folder / "icons" / "hicolor" / "16x16" / "apps" / "folder");
        fs::create_symlink(outside / "kept" / "file", folder / "file");
        fs::create_directories(folder / "icons" / "more" / "and more");
    }
    EXPECT_FALSE(fs::exists(fs::symlink_status(folder)));
    EXPECT_EQ(Text(outside / "kept" / "file"), "kept");
    EXPECT_TRUE(fs::exists(outside / "kept"));
}

TEST(IconThemePlaces, TheRuntimeFolderFirstWhenSetThenTmp)
{
    const char* before = std::getenv("XDG_RUNTIME_DIR");
    const std::optional<std::string> saved = before ? std::optional<std::string>(before) : std::nullopt;
    setenv("XDG_RUNTIME_DIR", "/run/user/1000", 1);
    EXPECT_EQ(platform::IconTheme::Places(), (std::vector<std::string>{"/run/user/1000", "/tmp"}));
    setenv("XDG_RUNTIME_DIR", "run/user/1000", 1);
    EXPECT_EQ(platform::IconTheme::Places(), (std::vector<std::string>{"/tmp"}));
    unsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(platform::IconTheme::Places(), (std::vector<std::string>{"/tmp"}));
    if (saved)
        setenv("XDG_RUNTIME_DIR", saved->c_str(), 1);
}

// Where the theme's folder goes, with the runtime folder as the case makes it and /tmp
// after it; "" where it goes nowhere and the host has the pictures alone.
struct PlaceCase {
    const char* name;
    std::function<void(const fs::path& runtime)> make;
    const char* madeIn;  // "runtime", "/tmp" or ""
    bool tmpToo = true;  // whether /tmp is the next place
    bool needsRoot = false;
};

void Mode(const fs::path& path, fs::perms perms)
{
    fs::create_directory(path);
    fs::permissions(path, perms);
}

const PlaceCase kPlaces[] = {
    {"PrivateRuntimeFolder", [](const fs::path& r) { Mode(r, fs::perms::owner_all); }, "runtime"},
    {"RuntimeFolderOthersMayEnter",
     [](const fs::path& r) { Mode(r, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                         fs::perms::others_read | fs::perms::others_exec); },
     "/tmp"},
    {"RuntimeFolderOthersMayWrite", [](const fs::path& r) { Mode(r, fs::perms::all); }, "/tmp"},
    {"NoRuntimeFolder", [](const fs::path&) {}, "/tmp"},
    {"RuntimeFolderIsAFile", [](const fs::path& r) { std::ofstream(r) << "x"; }, "/tmp"},
    {"RuntimeFolderOfAnotherUser",
     [](const fs::path& r) {
         Mode(r, fs::perms::owner_all);
         ASSERT_EQ(lchown(r.c_str(), kOtherUser, kOtherUser), 0);
     },
     "/tmp", true, true},
    {"NowhereToMakeIt", [](const fs::path& r) { Mode(r, fs::perms::all); }, "", false},
};

class IconThemePlace : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(IconThemePlace, MadeOnlyWhereNobodyElseCanChangeIt)
{
    const PlaceCase& c = GetParam();
    if (c.needsRoot && geteuid() != 0)
        GTEST_SKIP() << "only root can make a folder of another user's";
    TempFolder temp;
    const fs::path runtime = temp.path() / "runtime";
    c.make(runtime);
    if (::testing::Test::HasFatalFailure())
        return;
    const auto picture = Face(pictures::NormalFaceRows());
    std::vector<std::string> places = {runtime.string()};
    if (c.tmpToo)
        places.push_back("/tmp");
    platform::IconTheme theme(places);
    const QString name = theme.NameOf(IconOf(*picture));
    const fs::path folder = fs::path(theme.Path().toStdString()).parent_path();
    if (std::string(c.madeIn).empty()) {
        EXPECT_TRUE(name.isEmpty());
        EXPECT_TRUE(theme.Path().isEmpty());
        return;
    }
    EXPECT_FALSE(name.isEmpty());
    EXPECT_EQ(folder.parent_path(), std::string(c.madeIn) == "runtime" ? runtime : fs::path("/tmp"));
    EXPECT_EQ(ModeOf(folder), 0700u);
}

INSTANTIATE_TEST_SUITE_P(Places, IconThemePlace, ::testing::ValuesIn(kPlaces),
                         [](const auto& info) { return std::string(info.param.name); });

// What an earlier run, or something else, left in the place under a theme folder's name
// (or one like it), and whether a start removes it.
std::string ThemeFolderName(const std::string& letters = "AbCd12")
{
    return QCoreApplication::applicationName().toStdString() + "-icons-" + letters;
}

// A theme's folder as a run makes it: its lock, and the theme with a picture in it.
void MakeThemeFolder(const fs::path& folder, const char* lock = "lock")
{
    fs::create_directory(folder);
    fs::permissions(folder, fs::perms::owner_all);
    fs::create_directories(folder / "icons" / "hicolor" / "16x16" / "apps");
    std::ofstream(folder / "icons" / "hicolor" / "16x16" / "apps" / "face.png") << "png";
    if (lock)
        std::ofstream(folder / lock) << "";
}

// A descriptor that holds the lock of a running copy's folder; closed with the case.
struct Held {
    int fd = -1;
    ~Held()
    {
        if (fd >= 0)
            close(fd);
    }
};

struct LeftCase {
    const char* name;
    // Makes the entry of the name ThemeFolderName(letters) in the place.
    std::function<void(const fs::path& place, const fs::path& outside, Held& held)> make;
    bool removed;
    bool needsRoot = false;
    const char* letters = "AbCd12";
};

const LeftCase kLeft[] = {
    {"ARunThatEnded", [](const fs::path& p, const fs::path&, Held&) { MakeThemeFolder(p / ThemeFolderName()); },
     true},
    {"ARunThatEndedWithALinkInside",
     [](const fs::path& p, const fs::path& outside, Held&) {
         MakeThemeFolder(p / ThemeFolderName());
         fs::create_directory_symlink(outside, p / ThemeFolderName() / "icons" / "elsewhere");
     },
     true},
    {"ACopyStillRunning",
     [](const fs::path& p, const fs::path&, Held& held) {
         MakeThemeFolder(p / ThemeFolderName());
         held.fd = open((p / ThemeFolderName() / "lock").c_str(), O_RDONLY | O_CLOEXEC);
         ASSERT_EQ(flock(held.fd, LOCK_EX | LOCK_NB), 0);
     },
     false},
    // A run from before folders were locked, or one that is making its folder now.
    {"AFolderWithoutALock", [](const fs::path& p, const fs::path&, Held&) { MakeThemeFolder(p / ThemeFolderName(), nullptr); },
     false},
    {"AFolderWhoseLockIsNotNamedYet",
     [](const fs::path& p, const fs::path&, Held&) { MakeThemeFolder(p / ThemeFolderName(), "lock.new"); }, false},
    {"ALinkToARunThatEnded",
     [](const fs::path& p, const fs::path& outside, Held&) {
         MakeThemeFolder(outside / "theme");
         fs::create_directory_symlink(outside / "theme", p / ThemeFolderName());
     },
     false},
    {"ALockThatIsALink",
     [](const fs::path& p, const fs::path& outside, Held&) {
         MakeThemeFolder(p / ThemeFolderName(), nullptr);
         std::ofstream(outside / "lock") << "";
         fs::create_symlink(outside / "lock", p / ThemeFolderName() / "lock");
     },
     false},
    {"ALockThatIsAFolder",
     [](const fs::path& p, const fs::path&, Held&) {
         MakeThemeFolder(p / ThemeFolderName(), nullptr);
         fs::create_directory(p / ThemeFolderName() / "lock");
     },
     false},
    {"AFolderOthersMayWrite",
     [](const fs::path& p, const fs::path&, Held&) {
         MakeThemeFolder(p / ThemeFolderName());
         fs::permissions(p / ThemeFolderName(), fs::perms::all);
     },
     false},
    {"AnotherUsersFolder",
     [](const fs::path& p, const fs::path&, Held&) {
         MakeThemeFolder(p / ThemeFolderName());
         for (const fs::path& each : {p / ThemeFolderName(), p / ThemeFolderName() / "lock"})
             ASSERT_EQ(lchown(each.c_str(), kOtherUser, kOtherUser), 0);
     },
     false, true},
    {"AFileOfTheName", [](const fs::path& p, const fs::path&, Held&) { std::ofstream(p / ThemeFolderName()) << "x"; },
     false},
    {"ANameOfAnotherLength", [](const fs::path& p, const fs::path&, Held&) { MakeThemeFolder(p / ThemeFolderName("AbCd1")); },
     false, false, "AbCd1"},
};

void PrintTo(const LeftCase& c, std::ostream* os) { *os << c.name; }

class LeftBehind : public ::testing::TestWithParam<LeftCase> {};

TEST_P(LeftBehind, OnlyAnEndedRunsOwnFolderIsRemoved)
{
    const LeftCase& c = GetParam();
    if (c.needsRoot && geteuid() != 0)
        GTEST_SKIP() << "only root can make a folder of another user's";
    TempFolder temp;
    const fs::path place = temp.path() / "runtime", outside = temp.path() / "outside";
    Mode(place, fs::perms::owner_all);
    Mode(outside, fs::perms::owner_all);
    std::ofstream(outside / "kept") << "kept";
    Held held;
    c.make(place, outside, held);
    if (::testing::Test::HasFatalFailure())
        return;
    const fs::path entry = place / ThemeFolderName(c.letters);
    // This run's own theme, made in the same place, is held too.
    const auto picture = Face(pictures::NormalFaceRows());
    platform::IconTheme mine({place.string()});
    ASSERT_FALSE(mine.NameOf(IconOf(*picture)).isEmpty());
    const fs::path mineFolder = fs::path(mine.Path().toStdString()).parent_path();

    platform::IconTheme::RemoveLeftBehind({place.string()});

    EXPECT_EQ(!fs::exists(fs::symlink_status(entry)), c.removed);
    EXPECT_TRUE(fs::exists(mineFolder / "icons" / "hicolor" / "index.theme"));
    // Nothing outside the place is touched, whatever pointed there.
    EXPECT_EQ(Text(outside / "kept"), "kept");
    if (fs::exists(outside / "theme")) {
        EXPECT_TRUE(fs::exists(outside / "theme" / "icons" / "hicolor" / "16x16" / "apps" / "face.png"));
    }
}

INSTANTIATE_TEST_SUITE_P(Start, LeftBehind, ::testing::ValuesIn(kLeft),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(IconThemeTest, AThemeEndedWithoutItsRemovalGoesAtTheNextStart)
{
    // A theme whose run ended without removing it: its folder as the run left it.
    fs::path left;
    {
        platform::IconTheme theme({runtime.string()});
        ASSERT_FALSE(theme.NameOf(IconOf(*normal)).isEmpty());
        left = fs::path(theme.Path().toStdString()).parent_path();
        // What stays when the run is killed: the folder, copied before the removal.
        fs::copy(left, temp.path() / "copy", fs::copy_options::recursive);
    }
    fs::rename(temp.path() / "copy", left);
    ASSERT_TRUE(fs::exists(left / "lock"));
    platform::IconTheme::RemoveLeftBehind({runtime.string()});
    EXPECT_FALSE(fs::exists(left));
}

}  // namespace
}  // namespace tokibako
