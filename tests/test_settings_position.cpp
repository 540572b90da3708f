// The window's position through the settings file on large screens: the 29-byte record
// as before, and the extension after it that holds what the record's 16 bits cannot.
#include <gtest/gtest.h>

#include <optional>
#include <utility>

#include "clock/settings_extension.h"
#include "test_settings_fixture.h"

namespace tokibako {
namespace {

using namespace tokibako::testing;
using platform::seams::ScreenRect;

TEST(PositionExtension, FieldsAtTheirOffsetsLittleEndianWithTheirCheck)
{
    // The check is the CRC-32 of the first twelve bytes, as zip and PNG compute it.
    const PositionExtensionBytes expected = {0x54, 0x4B, 0x50, 0x31, 0x04, 0x03, 0x02, 0x01,
                                             0xFE, 0xFF, 0xFF, 0xFF, 0x34, 0xB0, 0x92, 0x92};
    EXPECT_EQ(EncodePositionExtension({0x01020304, -2}), expected);
    const std::optional<PositionExtension> decoded = DecodePositionExtension(expected);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->windowLeft, 0x01020304);
    EXPECT_EQ(decoded->windowTop, -2);
    // Any one byte changed, in the tag, a field or the check, and it is no extension.
    for (std::size_t at = 0; at < expected.size(); ++at) {
        PositionExtensionBytes damaged = expected;
        damaged[at] ^= 0x10;
        EXPECT_FALSE(DecodePositionExtension(damaged)) << at;
    }
}

Bytes Record(int left, int top)
{
    return Words({left, top, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1, 0}, 0);
}

Bytes Extension(int left, int top)
{
    const PositionExtensionBytes e = EncodePositionExtension({left, top});
    return Bytes(e.begin(), e.end());
}

Bytes operator+(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Bytes Changed(Bytes bytes, std::size_t at)
{
    bytes[at] ^= 0x01;
    return bytes;
}

Bytes Cut(Bytes bytes, std::size_t size)
{
    bytes.resize(size);
    return bytes;
}

struct Point {
    float left, top;
};

struct PositionCase {
    const char* name;
    Bytes file;
    std::vector<ScreenRect> screens;  // pixels
    Point started;                    // where the start puts the window
    std::optional<Point> movedTo;     // where the run moves it before its end
    Bytes saved;                      // the whole file after the end
    Point restarted;                  // where the next start puts it
};

void PrintTo(const PositionCase& c, std::ostream* os) { *os << c.name; }

constexpr int kClockWidth = 1860, kClockHeight = 1290;  // twips, frame included

// One 3840 x 2160 monitor; two side by side; one to the left of the main one; two stacked.
const std::vector<ScreenRect> k4K = {{0, 0, 3840, 2160}};
const std::vector<ScreenRect> kTwo4K = {{0, 0, 3840, 2160}, {3840, 0, 3840, 2160}};
const std::vector<ScreenRect> kLeftOfMain = {{-7680, 0, 3840, 2160}, {-3840, 0, 3840, 2160}, {0, 0, 3840, 2160}};
const std::vector<ScreenRect> kStacked = {{0, 0, 3840, 2160}, {0, 2160, 3840, 2160}};

std::vector<PositionCase> PositionCases()
{
    const Bytes far = Record(32767, 27600) + Extension(48600, 27600);  // 3240, 1840 pixels
    const Bytes foreign = {'k', 'e', 'p', 't', 0, 0xFF};
    return {
        // Inside the record's range the file is what it always was: 29 bytes, nothing added.
        {"InsideTheRange", Record(30000, 15000), k4K, {30000, 15000}, std::nullopt, Record(30000, 15000),
         {30000, 15000}},
        {"InsideTheRangeMovedThere", Record(0, 0), k4K, {0, 0}, Point{32767, 0}, Record(32767, 0), {32767, 0}},
        {"InsideTheRangeNegative", Record(-30000, 1500), kLeftOfMain, {-30000, 1500}, std::nullopt,
         Record(-30000, 1500), {-30000, 1500}},
        {"ForeignBytesAfterTheRecordStayWhileThePositionFits", Record(3000, 1500) + foreign, k4K, {3000, 1500},
         Point{4500, 3000}, Record(4500, 3000) + foreign, {4500, 3000}},
        // Past it the record holds the nearest position it can, and the extension the exact one.
        {"PastTheRangeOnA4KScreen", Record(0, 0), k4K, {0, 0}, Point{48600, 27600}, far, {48600, 27600}},
        {"PastTheRangeOnTwoScreens", Record(0, 0), kTwo4K, {0, 0}, Point{105000, 27600},
         Record(32767, 27600) + Extension(105000, 27600), {105000, 27600}},
        {"PastTheRangeNegative", Record(0, 0), kLeftOfMain, {0, 0}, Point{-105000, 1500},
         Record(-32768, 1500) + Extension(-105000, 1500), {-105000, 1500}},
        {"PastTheRangeDownwards", Record(0, 0), kStacked, {0, 0}, Point{48600, 60000},
         Record(32767, 32767) + Extension(48600, 60000), {48600, 60000}},
        {"PastTheRangeAFractionOfATwipRoundsToEven", Record(0, 0), k4K, {0, 0}, Point{48600.5f, 27601.5f},
         Record(32767, 27602) + Extension(48600, 27602), {48600, 27602}},
        {"PastTheRangeOverForeignBytes", Record(3000, 1500) + Bytes(20, 'x'), k4K, {3000, 1500},
         Point{48600, 27600}, far + Bytes(4, 'x'), {48600, 27600}},
        {"ExtensionRead", far, k4K, {48600, 27600}, std::nullopt, far, {48600, 27600}},
        {"ExtensionKeptAgreeingWhenTheWindowComesBackInRange", far, k4K, {48600, 27600}, Point{3000, 1500},
         Record(3000, 1500) + Extension(3000, 1500), {3000, 1500}},
        // A file from a copy without the extension.
        {"ExtensionMissing", Record(32767, 27600), k4K, {32767, 27600}, std::nullopt, Record(32767, 27600),
         {32767, 27600}},
        // A damaged extension is not ours: the record's position counts, and those bytes
        // are foreign ones, left as they are while the position fits.
        {"ExtensionWithAnotherTag", Changed(far, 29), k4K, {32767, 27600}, std::nullopt, Changed(far, 29),
         {32767, 27600}},
        {"ExtensionWithADamagedField", Changed(far, 34), k4K, {32767, 27600}, std::nullopt, Changed(far, 34),
         {32767, 27600}},
        {"ExtensionWithADamagedCheck", Changed(far, 44), k4K, {32767, 27600}, std::nullopt, Changed(far, 44),
         {32767, 27600}},
        {"ExtensionCutShort", Cut(far, 40), k4K, {32767, 27600}, std::nullopt, Cut(far, 40), {32767, 27600}},
        {"ExtensionDamagedThenPastTheRange", Changed(far, 34), k4K, {32767, 27600}, Point{48600, 27600}, far,
         {48600, 27600}},
        // A copy that reads only the record has saved its own position there since.
        {"ExtensionStale", Record(15000, 9000) + Extension(48600, 27600), k4K, {15000, 9000}, std::nullopt,
         Record(15000, 9000) + Extension(15000, 9000), {15000, 9000}},
        {"ExtensionStaleAtTheEdgeOfTheRange", Record(32767, 27600) + Extension(30000, 27600), k4K, {32767, 27600},
         std::nullopt, Record(32767, 27600) + Extension(32767, 27600), {32767, 27600}},
        {"ExtensionStaleOnlyInItsTop", Record(32767, 9000) + Extension(48600, 27600), k4K, {32767, 9000},
         std::nullopt, Record(32767, 9000) + Extension(32767, 9000), {32767, 9000}},
        // A place saved on a monitor that is no longer there comes up on a screen.
        {"ExtensionOnAMonitorNoLongerThere", Record(32767, 3000) + Extension(105000, 3000), k4K,
         {57600 - kClockWidth, 3000}, std::nullopt,
         Record(32767, 3000) + Extension(57600 - kClockWidth, 3000), {57600 - kClockWidth, 3000}},
        {"ExtensionBelowAMonitorNoLongerThere", Record(3000, 32767) + Extension(3000, 60000), k4K,
         {3000, 32400 - kClockHeight}, std::nullopt,
         Record(3000, 32400 - kClockHeight) + Extension(3000, 32400 - kClockHeight), {3000, 32400 - kClockHeight}},
    };
}

class PositionRoundTrips : public ClockWindowTest, public ::testing::WithParamInterface<PositionCase> {};

TEST_P(PositionRoundTrips, StartEndAndStartAgain)
{
    const PositionCase& c = GetParam();
    platform::seams::SetScreens(c.screens);
    WriteSettings(c.file);
    {
        auto form = Start();
        EXPECT_EQ(form->Left(), c.started.left);
        EXPECT_EQ(form->Top(), c.started.top);
        if (c.movedTo)
            form->Move(c.movedTo->left, c.movedTo->top);
        Unload(*form);
    }
    EXPECT_EQ(ReadSettings(), c.saved);
    auto form = Start();
    EXPECT_EQ(form->Left(), c.restarted.left);
    EXPECT_EQ(form->Top(), c.restarted.top);
}

INSTANTIATE_TEST_SUITE_P(Files, PositionRoundTrips, ::testing::ValuesIn(PositionCases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tokibako
