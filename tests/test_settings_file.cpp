// The binary file under the settings: created when missing, never truncated, read and
// written at offset 0.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "platform/binary_file.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using Record = std::array<std::uint8_t, 29>;

// Runs BinaryFile against real files in a temporary folder that is new for each test. A test
// usually seeds the path through Write, lets a BinaryFile get or put one 29-byte record, then
// checks the disk through Read or the filesystem library, so the class is not judged by its own
// reads alone. Many checks come after the BinaryFile is destroyed, when the result on disk is
// final.
class BinaryFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::random_device random;
        // The random suffix keeps test processes that run at the same time out of each other's
        // folders.
        folder = fs::temp_directory_path() / ("tokibako-file-" + std::to_string(random()));
        fs::create_directories(folder);
        path = folder / "tokib.dat";
    }
    void TearDown() override
    {
        // With an error code, remove_all does not throw, so a failed cleanup cannot fail a test.
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
    void Write(const fs::path& at, const Bytes& bytes)
    {
        std::ofstream out(at, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    Bytes Read(const fs::path& at)
    {
        std::ifstream in(at, std::ios::binary);
        // Stream buffer iterators skip no whitespace, so bytes such as 0x20 or 0x0A survive the
        // read.
        return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    static Record Filled(std::uint8_t value)
    {
        Record r;
        r.fill(value);
        return r;
    }
    fs::path folder, path;
};

TEST_F(BinaryFileTest, AMissingFileIsCreatedEmptyAndReadsAsZero)
{
    // Filled with 0xAA beforehand, so the zeros expected below can only come from Get.
    Record r = Filled(0xAA);
    {
        BinaryFile file(path.string());
        ASSERT_TRUE(file.IsOpen());
        EXPECT_TRUE(file.Get(r));
    }
    EXPECT_EQ(r, Record{});
    ASSERT_TRUE(fs::is_regular_file(path));
    EXPECT_EQ(fs::file_size(path), 0u);
}

TEST_F(BinaryFileTest, BytesBeyondTheEndReadAsZero)
{
    Write(path, {1, 2, 3, 4, 5});
    Record r = Filled(0xAA);
    BinaryFile(path.string()).Get(r);
    Record expected{};
    for (int i = 0; i < 5; ++i)
        expected[i] = std::uint8_t(i + 1);
    EXPECT_EQ(r, expected);
    EXPECT_EQ(fs::file_size(path), 5u);
}

TEST_F(BinaryFileTest, WritesTheRecordAndKeepsWhatFollowsIt)
{
    // The lengths before are 0, 3, 29 and 40 bytes. In the longest, 'x' at index 29 is the first
    // byte past the record and 'y' at 39 the last, so a write one byte too long or a lost tail
    // shows.
    const struct {
        const char* name;
        Bytes before, after;
    } cases[] = {
        {"empty", {}, Bytes(29, 7)},
        {"short", {1, 2, 3}, Bytes(29, 7)},
        {"exact", Bytes(29, 1), Bytes(29, 7)},
        {"longer", [] { Bytes b(40, 1); b[29] = 'x'; b[39] = 'y'; return b; }(),
         [] { Bytes b(40, 7); for (int i = 29; i < 40; ++i) b[i] = 1; b[29] = 'x'; b[39] = 'y'; return b; }()},
    };
    for (const auto& c : cases) {
        Write(path, c.before);
        {
            BinaryFile file(path.string());
            EXPECT_TRUE(file.Put(Filled(7))) << c.name;
            Record back{};
            file.Get(back);
            EXPECT_EQ(back, Filled(7)) << c.name;  // the open file sees what it wrote
        }
        EXPECT_EQ(Read(path), c.after) << c.name;
    }
    // Nothing is left beside the file.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

TEST_F(BinaryFileTest, ALinkKeepsPointingAtTheFileItNames)
{
    const fs::path real = folder / "real.dat";
    Write(real, Bytes(32, 1));
    // A rename onto the link's own path would replace the link and leave real.dat unchanged; the
    // checks below catch both.
    fs::create_symlink(real, path);
    EXPECT_TRUE(BinaryFile(path.string()).Put(Filled(9)));
    EXPECT_TRUE(fs::is_symlink(path));
    Bytes expected(32, 1);
    std::fill(expected.begin(), expected.begin() + 29, 9);
    EXPECT_EQ(Read(real), expected);
}

TEST_F(BinaryFileTest, TheFileKeepsItsPermissions)
{
    Write(path, Bytes(29, 1));
    // Mode 0640 differs from the 0644 a new file gets under the common umask 022, so a replacement
    // file must take over the old mode to pass.
    const auto perms = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
    fs::permissions(path, perms);
    EXPECT_TRUE(BinaryFile(path.string()).Put(Filled(2)));
    EXPECT_EQ(fs::status(path).permissions(), perms);
}

// A write killed before its rename leaves its temporary file; the next write clears
// those of our own pattern away, and nothing else.
TEST_F(BinaryFileTest, StaleTemporariesGoAtTheNextWrite)
{
    // Names that go are the file's own name, a dot and exactly six letters or digits; the others
    // each break one part of that.
    const struct {
        const char* name;
        bool removed;
    } cases[] = {
        {"tokib.dat.a1B2c3", true}, {"tokib.dat.XXXXXX", true}, {"tokib.dat.000000", true},
        {"tokib.dat.a1B2c", false}, {"tokib.dat.a1B2c3d", false}, {"tokib.dat.a1-2c3", false},
        {"tokib.dat.bak", false},   {"other.dat.a1B2c3", false},  {"tokib.datXa1B2c3", false},
    };
    Write(path, Bytes(29, 1));
    for (const auto& c : cases)
        Write(folder / c.name, {1, 2, 3});
    // The name fits the pattern, six characters after the dot, so only its being a directory
    // spares it.
    fs::create_directory(folder / "tokib.dat.dir123");  // not a file of ours
    EXPECT_TRUE(BinaryFile(path.string()).Put(Filled(5)));
    for (const auto& c : cases)
        EXPECT_EQ(fs::exists(folder / c.name), !c.removed) << c.name;
    EXPECT_TRUE(fs::is_directory(folder / "tokib.dat.dir123"));
    EXPECT_EQ(Read(path), Bytes(29, 5));
}

TEST_F(BinaryFileTest, ADirectoryIsNotAFile)
{
    fs::create_directory(path);
    BinaryFile file(path.string());
    EXPECT_FALSE(file.IsOpen());
    Record r = Filled(0xAA);
    // A failed Get still clears the record, so a caller never keeps stale bytes.
    EXPECT_FALSE(file.Get(r));
    EXPECT_EQ(r, Record{});
    EXPECT_FALSE(file.Put(Filled(1)));
    EXPECT_TRUE(fs::is_directory(path));
}

TEST_F(BinaryFileTest, AFolderThatDoesNotExist)
{
    // Only the file itself is created when missing, not its parent folder.
    BinaryFile file((folder / "gone" / "tokib.dat").string());
    EXPECT_FALSE(file.IsOpen());
    EXPECT_FALSE(file.Put(Filled(1)));
    EXPECT_FALSE(fs::exists(folder / "gone"));
}

}  // namespace
}  // namespace platform
