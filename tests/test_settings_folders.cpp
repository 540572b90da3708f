// Where the per-user settings may go: folders that another user's link, folder or file
// could bend are never written, and the file beside the program is read instead.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

#include "test_settings_fixture.h"

namespace tokibako {
namespace {

using namespace tokibako::testing;

const Bytes kSaved = Words({2000, 1000, 0, -1, 0, -1, 0, -1, 0, 0, -1, 0, -1, -1}, 2);
constexpr uid_t kOtherUser = 65534;  // nobody
constexpr gid_t kSharedGroup = 65534;

// The folders of one case: the test's home and a folder outside it, which holds the
// files a link could aim at and the folders other users may write.
struct Layout {
    fs::path home, outside;
    fs::path Victim() const { return outside / "victim" / "passwd"; }
};

void SetXdg(const fs::path& value)
{
    setenv("XDG_CONFIG_HOME", value.c_str(), 1);
}

void Make(const fs::path& folder, fs::perms perms = fs::perms::owner_all)
{
    fs::create_directories(folder);
    fs::permissions(folder, perms);
}

void Write(const fs::path& path, const Bytes& bytes)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

void Own(const fs::path& path, uid_t uid, gid_t gid)
{
    ASSERT_EQ(lchown(path.c_str(), uid, gid), 0) << path;
}

void Fifo(const fs::path& path)
{
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0) << path;
}

constexpr auto kAll = fs::perms::all;
constexpr auto kShared = fs::perms::all | fs::perms::sticky_bit;

struct FolderCase {
    const char* name;
    void (*plant)(const Layout&);
    // What the line on standard error names when the settings are not saved; none: they
    // are saved, in the file that savedAt gives.
    const char* reason;
    fs::path (*savedAt)(const Layout&) = nullptr;
    bool needsRoot = false;  // to make files of another user's
};

const FolderCase kCases[] = {
    // Links at each level.
    {"ConfigLinkInASharedFolder",
     [](const Layout& l) {
         Make(l.outside / "shared", kAll);
         fs::create_directory_symlink(l.outside / "any", l.outside / "shared" / "config");
         SetXdg(l.outside / "shared" / "config");
     },
     "shared is writable by other users"},
    {"OtherUsersLinkInAStickyFolder",
     [](const Layout& l) {
         Make(l.outside / "sticky", kShared);
         fs::create_directory_symlink(l.outside / "any", l.outside / "sticky" / "config");
         Own(l.outside / "sticky" / "config", kOtherUser, kSharedGroup);
         SetXdg(l.outside / "sticky" / "config");
     },
     "config is a symbolic link of another user's", nullptr, true},
    {"DotConfigALink",
     [](const Layout& l) {
         unsetenv("XDG_CONFIG_HOME");
         fs::create_directory_symlink(l.outside / "any", l.home / ".config");
     },
     ".config is a symbolic link"},
    {"ProgramFolderALink",
     [](const Layout& l) {
         Make(l.home / "config");
         fs::create_directory_symlink(l.outside / "any", l.home / "config" / "tokibako");
     },
     "tokibako is a symbolic link"},
    {"FileALink",
     [](const Layout& l) {
         Make(l.home / "config" / "tokibako");
         fs::create_symlink(l.Victim(), l.home / "config" / "tokibako" / "tokib.dat");
     },
     "tokib.dat is a symbolic link"},
    // Another user's home, folder or file (root running with a user's environment).
    {"AnotherUsersHome", [](const Layout& l) { Own(l.home, kOtherUser, kSharedGroup); }, "belongs to another user",
     nullptr, true},
    {"AnotherUsersProgramFolder",
     [](const Layout& l) {
         Make(l.home / "config" / "tokibako", fs::perms::owner_all | fs::perms::group_read |
                                                  fs::perms::group_exec | fs::perms::others_read |
                                                  fs::perms::others_exec);
         Own(l.home / "config" / "tokibako", kOtherUser, kSharedGroup);
     },
     "tokibako belongs to another user", nullptr, true},
    {"AnotherUsersFile",
     [](const Layout& l) {
         Make(l.home / "config" / "tokibako");
         Write(l.home / "config" / "tokibako" / "tokib.dat", Bytes(29, 0x55));
         Own(l.home / "config" / "tokibako" / "tokib.dat", kOtherUser, kSharedGroup);
     },
     "tokib.dat belongs to another user", nullptr, true},
    // Folders that others may write.
    {"GroupWritableBySharedGroup",
     [](const Layout& l) {
         Make(l.home / "config" / "tokibako", fs::perms::owner_all | fs::perms::group_all);
         Own(l.home / "config" / "tokibako", geteuid(), kSharedGroup);
     },
     "tokibako is writable by other users", nullptr, true},
    {"WorldWritableConfigFolder", [](const Layout& l) { Make(l.home / "config", kAll); },
     "config is writable by other users"},
    // Something else in the place of a folder or of the file.
    {"FileInPlaceOfTheProgramFolder",
     [](const Layout& l) {
         Make(l.home / "config");
         Write(l.home / "config" / "tokibako", {1, 2, 3});
     },
     "tokibako is not a folder"},
    {"PipeInPlaceOfTheProgramFolder",
     [](const Layout& l) {
         Make(l.home / "config");
         Fifo(l.home / "config" / "tokibako");
     },
     "tokibako is not a folder"},
    {"PipeInPlaceOfTheFile",
     [](const Layout& l) {
         Make(l.home / "config" / "tokibako");
         Fifo(l.home / "config" / "tokibako" / "tokib.dat");
     },
     "tokib.dat is not a regular file"},
    // The system's shared folder for temporary files: whoever runs the clock may write
    // there, and so may everybody else.
    {"SharedTemporaryFolder",
     [](const Layout&) {
         struct stat st {};
         if (stat("/tmp", &st) != 0 || (st.st_mode & 01002) != 01002 || fs::exists("/tmp/tokibako"))
             GTEST_SKIP() << "no shared /tmp without a tokibako folder here";
         SetXdg("/tmp");
     },
     "not saved: /tmp "},
    // A path the system cannot take counts as no file at all.
    {"OverLongConfigPath",
     [](const Layout& l) {
         std::string path = l.home.string();
         while (path.size() <= 4200)
             path += "/folder";
         SetXdg(path);
     },
     "is too long"},

    // Where the settings do go.
    {"RelativeConfigFolderIsIgnored",
     [](const Layout& l) {
         // Taken as a folder, it would be the fixture's own per-user folder.
         ASSERT_EQ(chdir(l.home.c_str()), 0);
         SetXdg("config");
     },
     nullptr, [](const Layout& l) { return l.home / ".config" / "tokibako" / "tokib.dat"; }},
    {"LinkInAFolderOfYourOwn",
     [](const Layout& l) {
         Make(l.outside / "real");
         Make(l.outside / "closed", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                        fs::perms::others_read | fs::perms::others_exec);
         fs::create_directory_symlink(l.outside / "real", l.outside / "closed" / "config");
         SetXdg(l.outside / "closed" / "config");
     },
     nullptr, [](const Layout& l) { return l.outside / "real" / "tokibako" / "tokib.dat"; }},
    {"OwnFolderInAStickyFolder",
     [](const Layout& l) {
         Make(l.outside / "sticky", kShared);
         Make(l.outside / "sticky" / "mine");
         SetXdg(l.outside / "sticky" / "mine");
     },
     nullptr, [](const Layout& l) { return l.outside / "sticky" / "mine" / "tokibako" / "tokib.dat"; }},
};

void PrintTo(const FolderCase& c, std::ostream* os)
{
    *os << c.name;
}

// Every entry below a folder, links not followed: its kind, owner, mode and content.
std::map<std::string, std::string> Snapshot(const fs::path& top)
{
    std::map<std::string, std::string> entries;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(top)) {
        struct stat st {};
        lstat(entry.path().c_str(), &st);
        std::ostringstream what;
        what << std::oct << st.st_mode << " " << std::dec << st.st_uid << " ";
        if (S_ISLNK(st.st_mode))
            what << "-> " << fs::read_symlink(entry.path()).string();
        else if (S_ISREG(st.st_mode) && st.st_size <= 64)
            what << std::ifstream(entry.path(), std::ios::binary).rdbuf();
        else if (S_ISREG(st.st_mode))
            what << st.st_size << " bytes";
        entries[fs::relative(entry.path(), top).string()] = what.str();
    }
    return entries;
}

class SettingsFolders : public ClockWindowTest, public ::testing::WithParamInterface<FolderCase> {
protected:
    void SetUp() override
    {
        ClockWindowTest::SetUp();
        outside = fs::path(folder.string() + "-outside");
        Make(outside);
        Make(outside / "victim");
        Make(outside / "any");
        // A file a link could aim at, and beside it names that a leftover of an
        // interrupted save would have.
        WriteFile(outside / "victim" / "passwd", Bytes(40, 'r'));
        fs::permissions(outside / "victim" / "passwd", fs::perms::owner_read | fs::perms::owner_write);
        WriteFile(outside / "victim" / "passwd.AbC123", {'k', 'e', 'e', 'p'});
        WriteFile(outside / "victim" / "tokib.dat.AbC123", {'k', 'e', 'e', 'p'});
        cwd = fs::current_path();
        // The toolkit's font cache goes elsewhere: the home folder holds only what a case puts there.
        if (const char* cache = std::getenv("XDG_CACHE_HOME"))
            savedCache = cache;
        setenv("XDG_CACHE_HOME", (folder.string() + "-cache").c_str(), 1);
    }

    void TearDown() override
    {
        fs::current_path(cwd);
        if (std::string(GetParam().name) == "SharedTemporaryFolder" && !IsSkipped()) {
            // Only a faulty run makes it; it must not stay for the next one.
            std::error_code ignored;
            EXPECT_FALSE(fs::exists("/tmp/tokibako"));
            fs::remove_all("/tmp/tokibako", ignored);
        }
        std::error_code ignored;
        fs::remove_all(outside, ignored);
        fs::remove_all(folder.string() + "-cache", ignored);
        if (savedCache)
            setenv("XDG_CACHE_HOME", savedCache->c_str(), 1);
        else
            unsetenv("XDG_CACHE_HOME");
        ClockWindowTest::TearDown();
    }

    fs::path outside, cwd;
    std::optional<std::string> savedCache;
};

TEST_P(SettingsFolders, SavedOnlyWhereNobodyElseDecides)
{
    const FolderCase& c = GetParam();
    if (c.needsRoot && geteuid() != 0)
        GTEST_SKIP() << "only root can make files of another user's";
    // The program's folder cannot take the settings; a record there still applies.
    WriteSettings(kSaved);
    platform::seams::SetFileFaults({{SettingsFile().string(), EACCES, 0}});
    const Layout layout{home, outside};
    c.plant(layout);
    if (::testing::Test::HasFatalFailure() || ::testing::Test::IsSkipped())
        return;
    const auto homeBefore = Snapshot(home), outsideBefore = Snapshot(outside);

    ::testing::internal::CaptureStderr();
    auto form = Start();
    EXPECT_EQ(form->Left(), 2000);
    EXPECT_EQ(form->Top(), 1000);
    form->Move(4500, 1500);
    Unload(*form);
    const std::string said = ::testing::internal::GetCapturedStderr();

    EXPECT_EQ(ReadSettings(), kSaved);
    const std::vector<std::string> lines = NotSavedLines(said);
    if (c.reason) {
        EXPECT_EQ(Snapshot(home), homeBefore);
        EXPECT_EQ(Snapshot(outside), outsideBefore);
        ASSERT_EQ(lines.size(), 1u) << said;
        EXPECT_NE(lines[0].find(c.reason), std::string::npos) << lines[0];
    } else {
        EXPECT_EQ(lines.size(), 0u) << said;
        const Bytes saved = ReadFile(c.savedAt(layout));
        ASSERT_EQ(saved.size(), 29u);
        EXPECT_EQ(saved[0] | saved[1] << 8, 4500);
        EXPECT_FALSE(fs::exists(UserSettingsFile()));
    }
}

INSTANTIATE_TEST_SUITE_P(Hostile, SettingsFolders, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tokibako
