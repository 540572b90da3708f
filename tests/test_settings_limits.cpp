// The exit's save when the disk is full or the descriptors run out: the record goes in
// place over the old one, or a line on standard error says that it was not saved.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>

#include "test_settings_fixture.h"

namespace tokibako {
namespace {

using namespace tokibako::testing;

const Bytes kSaved = Words({2000, 1000, 0, -1, 0, -1, 0, -1, 0, 0, -1, 0, -1, -1}, 2);

// The saved record after the window was moved to 4500, 1500.
Bytes Moved(Bytes bytes)
{
    bytes[0] = 4500 & 0xFF;
    bytes[1] = 4500 >> 8;
    bytes[2] = 1500 & 0xFF;
    bytes[3] = 1500 >> 8;
    return bytes;
}

Bytes Concat(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

ino_t Inode(const fs::path& path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// ---- a full disk -----------------------------------------------------------------

struct DiskCase {
    const char* name;
    bool perUser;                // the program's folder cannot be written: the file is the user's own
    std::optional<Bytes> file;   // the settings file before the run; none: no file
    std::size_t leftFree;        // bytes left free on the disk once it is filled
    std::optional<Bytes> saved;  // the file after the run; none: no file
    const char* reason;          // what the line names; none: no line
};

const Bytes kTail(40 * 1024, 't');

const DiskCase kDiskCases[] = {
    // The copy that a replace needs does not fit; the record does, over the old one.
    {"LongFileWithoutRoomForACopy", false, Concat(kSaved, kTail), 8 * 1024, Concat(Moved(kSaved), kTail), nullptr},
    {"FullToTheLastBlock", false, kSaved, 0, Moved(kSaved), nullptr},
    {"PerUserFileFullToTheLastBlock", true, kSaved, 0, Moved(kSaved), nullptr},
    // Nothing to write over: the line says so, and no empty or partial file is left.
    {"FirstRunOnAFullDisk", false, Bytes{}, 0, Bytes{}, "No space left on device"},
    {"FirstPerUserSaveOnAFullDisk", true, std::nullopt, 0, std::nullopt, "No space left on device"},
};

void PrintTo(const DiskCase& c, std::ostream* os)
{
    *os << c.name;
}

class FullDisk : public ClockWindowTest, public ::testing::WithParamInterface<DiskCase> {
protected:
    void SetUp() override
    {
        ClockWindowTest::SetUp();
        if (geteuid() != 0)
            GTEST_SKIP() << "only root can mount a small disk";
        disk = GetParam().perUser ? home / "config" : folder;
        fs::create_directories(disk);
        const std::string mount = "mount -t tmpfs -o size=64k,mode=0700 tokibako-test " + disk.string();
        if (std::system(mount.c_str()) != 0)
            GTEST_SKIP() << "no tmpfs can be mounted here";
        mounted = true;
    }

    void TearDown() override
    {
        if (mounted) {
            EXPECT_EQ(std::system(("umount " + disk.string()).c_str()), 0);
        }
        ClockWindowTest::TearDown();
    }

    // Fills the disk until only `left` bytes would still fit.
    void Fill(std::size_t left) const
    {
        {
            std::ofstream filler(disk / "filler", std::ios::binary);
            const std::string block(4096, 'f');
            while (filler.write(block.data(), std::streamsize(block.size())) && filler.flush()) {
            }
        }
        if (left > 0)
            fs::resize_file(disk / "filler", fs::file_size(disk / "filler") - left);
    }

    fs::path disk;
    bool mounted = false;
};

TEST_P(FullDisk, TheRecordGoesInPlaceOrALineSaysItDidNot)
{
    const DiskCase& c = GetParam();
    const fs::path file = c.perUser ? UserSettingsFile() : SettingsFile();
    if (c.perUser) {
        WriteSettings(kSaved);
        platform::seams::SetFileFaults({{SettingsFile().string(), EACCES, 0}});
    }
    if (c.file)
        WriteFile(file, *c.file);
    Fill(c.leftFree);
    const ino_t before = Inode(file);

    ::testing::internal::CaptureStderr();
    auto form = Start();
    form->Move(4500, 1500);
    Unload(*form);
    const std::vector<std::string> lines = NotSavedLines(::testing::internal::GetCapturedStderr());

    if (c.saved) {
        EXPECT_EQ(ReadFile(file), *c.saved);
        if (c.file && !c.file->empty()) {
            EXPECT_EQ(Inode(file), before) << "written where it stood";
        }
    } else {
        EXPECT_FALSE(fs::exists(file));
    }
    // No temporary file is left behind either.
    for (const auto& entry : fs::directory_iterator(file.parent_path()))
        EXPECT_EQ(entry.path().filename().string().find("tokib.dat."), std::string::npos) << entry.path();
    if (c.reason) {
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find(c.reason), std::string::npos) << lines[0];
    } else {
        EXPECT_EQ(lines.size(), 0u) << (lines.empty() ? "" : lines[0]);
    }
}

INSTANTIATE_TEST_SUITE_P(Disks, FullDisk, ::testing::ValuesIn(kDiskCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- no descriptor left ---------------------------------------------------------------

// While alive, only `free` more files can be opened by the process.
class DescriptorLimit {
public:
    explicit DescriptorLimit(int free)
    {
        getrlimit(RLIMIT_NOFILE, &m_saved);
        // New descriptors take the lowest free numbers: the limit goes just above the
        // `free` lowest ones.
        int fd = 0;
        for (int left = free;; ++fd)
            if (fcntl(fd, F_GETFD) == -1 && errno == EBADF && left-- == 0)
                break;
        rlimit lowered = m_saved;
        lowered.rlim_cur = rlim_t(fd);
        setrlimit(RLIMIT_NOFILE, &lowered);
    }
    ~DescriptorLimit() { setrlimit(RLIMIT_NOFILE, &m_saved); }

private:
    rlimit m_saved{};
};

struct PlaceCase {
    const char* name;
    bool perUser;
};

void PrintTo(const PlaceCase& c, std::ostream* os)
{
    *os << c.name;
}

// A sanitized build checks each kind of call once, with a pipe of its own: an exit with
// descriptors to spare comes first, or that check fails under the limit, not the program.
class DescriptorTest : public ClockWindowTest {
protected:
    void ExitOnceWithDescriptorsToSpare()
    {
        auto form = Start();
        Unload(*form);
    }
};

class FewDescriptors : public DescriptorTest, public ::testing::WithParamInterface<PlaceCase> {};

// From no descriptor at all upwards: each exit either saves the record or says that it
// did not, and one of them, with too few for a new file, writes it where it stands.
TEST_P(FewDescriptors, EachExitSavesOrSaysItDidNot)
{
    const fs::path file = GetParam().perUser ? UserSettingsFile() : SettingsFile();
    if (GetParam().perUser) {
        WriteSettings(kSaved);
        platform::seams::SetFileFaults({{SettingsFile().string(), EACCES, 0}});
    }
    ExitOnceWithDescriptorsToSpare();
    bool inPlace = false, saved = false;
    for (int free = 0; free <= 8 && !saved; ++free) {
        SCOPED_TRACE(free);
        WriteFile(file, Concat(kSaved, {1, 2, 3}));
        const ino_t before = Inode(file);
        auto form = Start();
        form->Move(4500, 1500);
        ::testing::internal::CaptureStderr();
        {
            DescriptorLimit limit(free);
            Unload(*form);
        }
        const std::vector<std::string> lines = NotSavedLines(::testing::internal::GetCapturedStderr());
        const Bytes after = ReadFile(file);
        saved = after == Concat(Moved(kSaved), {1, 2, 3});
        inPlace = inPlace || (saved && Inode(file) == before);
        if (saved) {
            EXPECT_EQ(lines.size(), 0u);
        } else {
            EXPECT_EQ(after, Concat(kSaved, {1, 2, 3}));
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_NE(lines[0].find("Too many open files"), std::string::npos) << lines[0];
            // It names what could not be opened: the file, or a folder on the way to it.
            const fs::path named = GetParam().perUser ? home : file;
            EXPECT_NE(lines[0].find(named.string()), std::string::npos) << lines[0];
        }
    }
    EXPECT_TRUE(saved);
    EXPECT_TRUE(inPlace) << "the first exit that saved could have made no new file";
}

// A program folder on a read-only disk: the settings are the user's own, also at an exit
// with no descriptor left, and the line names the way to them, not the file beside.
class ReadOnlyProgramFolder : public DescriptorTest {
protected:
    void SetUp() override
    {
        DescriptorTest::SetUp();
        if (geteuid() != 0)
            GTEST_SKIP() << "only root can mount a read-only disk";
        if (std::system(("mount -t tmpfs -o size=64k,mode=0700 tokibako-test " + folder.string()).c_str()) != 0)
            GTEST_SKIP() << "no tmpfs can be mounted here";
        mounted = true;
        WriteSettings(kSaved);
        ASSERT_EQ(std::system(("mount -o remount,ro " + folder.string()).c_str()), 0);
    }

    void TearDown() override
    {
        if (mounted) {
            EXPECT_EQ(std::system(("umount " + folder.string()).c_str()), 0);
        }
        DescriptorTest::TearDown();
    }

    bool mounted = false;
};

TEST_F(ReadOnlyProgramFolder, WithNoDescriptorLeftTheLineNamesThePerUserFolder)
{
    ExitOnceWithDescriptorsToSpare();
    fs::remove(UserSettingsFile());  // that exit saved the user's own
    auto form = Start();
    EXPECT_EQ(form->Left(), 2000);
    form->Move(4500, 1500);
    ::testing::internal::CaptureStderr();
    {
        DescriptorLimit limit(0);
        Unload(*form);
    }
    const std::vector<std::string> lines = NotSavedLines(::testing::internal::GetCapturedStderr());
    EXPECT_EQ(ReadSettings(), kSaved);
    EXPECT_FALSE(fs::exists(UserSettingsFile()));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("Too many open files"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find(home.string()), std::string::npos) << lines[0];
    EXPECT_EQ(lines[0].find(SettingsFile().string()), std::string::npos) << lines[0];
}

INSTANTIATE_TEST_SUITE_P(Places, FewDescriptors,
                         ::testing::Values(PlaceCase{"BesideTheProgram", false}, PlaceCase{"PerUser", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tokibako
