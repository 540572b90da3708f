// Ticks from the kernel's timer: a timer on the clock ticks at once and then never before
// a mark of the wall clock; one counted from its start never before its interval is up.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "platform/app.h"
#include "platform/datetime.h"
#include "platform/seams/seams.h"
#include "platform/system/tick_source.h"
#include "platform/timer.h"

namespace {

using std::chrono::nanoseconds;
using std::chrono::steady_clock;
using std::chrono::system_clock;

std::int64_t WallNs()
{
    return std::chrono::duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count();
}

// Runs the event loop until the timer has ticked `count` times, waiting in it, not
// spinning; gives up after a long while so that a timer that never ticks fails.
template <class Times>
void RunUntil(const Times& times, std::size_t count)
{
    const auto giveUp = steady_clock::now() + std::chrono::seconds(20);
    while (times.size() < count && steady_clock::now() < giveUp)
        platform::DoEvents(50);
}

TEST(TickSource, TheNextMarkIsTheFirstMultipleOfTheIntervalAfterTheTime)
{
    constexpr std::int64_t ms = 1000000;
    const struct {
        std::int64_t now, interval, mark;
    } cases[] = {
        {0, 100 * ms, 100 * ms},
        {1, 100 * ms, 100 * ms},
        {100 * ms - 1, 100 * ms, 100 * ms},
        {100 * ms, 100 * ms, 200 * ms},  // on the mark: the next one, not the same again
        {1766217600123456789, 1000 * ms, 1766217601000000000},
        {1766217600999999999, 250 * ms, 1766217601000000000},
        {-1, 100 * ms, 0},  // before the epoch
        {-100 * ms, 100 * ms, 0},
        {-100 * ms - 1, 100 * ms, -100 * ms},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::TickSource::NextMark(c.now, c.interval), c.mark) << c.now << " every " << c.interval;
}

TEST(TickSource, ATimerOnTheClockTicksAtOnceThenOnTheMarks)
{
    for (int interval : {100, 250}) {
        std::vector<std::int64_t> times;
        platform::Timer timer(interval, [&] { times.push_back(WallNs()); });
        timer.SetEnabled(true);
        platform::DoEvents(0);  // one pass of the event loop, without waiting
        ASSERT_EQ(times.size(), 1u) << interval << ": the first tick comes at once";
        RunUntil(times, 4);
        timer.SetEnabled(false);
        ASSERT_EQ(times.size(), 4u) << interval;
        const std::int64_t step = std::int64_t(interval) * 1000000;
        for (std::size_t i = 1; i < times.size(); ++i)
            EXPECT_GE(times[i], platform::TickSource::NextMark(times[i - 1], step))
                << interval << ": tick " << i << " came before its mark";
    }
}

// Milliseconds since local midnight of a wall-clock time, as the face's readings count them.
std::int64_t LocalMsOfDay(std::int64_t wallNs)
{
    const time_t second = time_t(wallNs / 1000000000);
    std::tm local{};
    localtime_r(&second, &local);
    return (local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec) * 1000 + (wallNs / 1000000) % 1000;
}

std::int64_t MsOfDay(const platform::DateTime& t)
{
    return (t.hour * 3600 + t.minute * 60 + t.second) * 1000 + t.millisecond;
}

// The face reads the clock in its tick: what it reads must already be the time of the mark
// the tick came for, so that a new second shows on the tick of its mark, not one later.
TEST(TickSource, ATickOnTheClockReadsATimeNoEarlierThanItsMark)
{
    struct Reading {
        std::int64_t wallBefore;
        platform::DateTime read;
    };
    std::vector<Reading> readings;
    platform::Timer timer(100, [&] { readings.push_back({WallNs(), platform::Now()}); });
    timer.SetEnabled(true);
    RunUntil(readings, 13);  // over a second's mark
    timer.SetEnabled(false);
    ASSERT_EQ(readings.size(), 13u);
    for (std::size_t i = 1; i < readings.size(); ++i) {
        const std::int64_t before = LocalMsOfDay(readings[i].wallBefore);
        if (before < 1000)
            continue;  // just after midnight the day's count starts again
        EXPECT_GE(MsOfDay(readings[i].read), before) << "tick " << i << " read a time before the tick";
    }
}

// Setting the wall clock cancels a timer on its marks; the ticks go on, on the new clock's
// marks, instead of waiting for the old expiry (an hour away when the clock went back an hour).
TEST(TickSource, SettingTheWallClockPutsTheNextTicksOnItsNewMarks)
{
    constexpr std::int64_t step = 100 * 1000000;
    const std::int64_t offset = -3600LL * 1000000000 + 50 * 1000000;  // an hour back, 50 ms off the old marks
    std::vector<std::int64_t> times;
    std::int64_t clockOffset = 0;
    platform::seams::RecordWallTimerMarks(true);
    platform::Timer timer(100, [&] { times.push_back(WallNs() + clockOffset); });
    timer.SetEnabled(true);
    RunUntil(times, 3);
    ASSERT_EQ(times.size(), 3u);

    clockOffset = offset;
    const std::int64_t setAt = WallNs() + offset;
    platform::seams::SetWallClock(offset);
    RunUntil(times, 8);
    timer.SetEnabled(false);
    platform::seams::SetWallClock(0);
    const std::vector<std::int64_t> marks = platform::seams::WallTimerMarks();
    platform::seams::RecordWallTimerMarks(false);

    ASSERT_EQ(times.size(), 8u) << "the ticks stopped when the clock was set";
    ASSERT_GE(marks.size(), 2u) << "the timer was not armed again when the clock was set";
    const std::int64_t first = marks.back();
    EXPECT_EQ(first % step, 0) << "armed off the new clock's marks";
    EXPECT_GT(first, setAt);
    EXPECT_LE(first, platform::TickSource::NextMark(WallNs() + offset, step));
    for (std::size_t i = 5; i < times.size(); ++i)
        EXPECT_GE(times[i], platform::TickSource::NextMark(times[i - 1], step)) << "tick " << i;
}

// A set of the wall clock that the kernel never reports: one made by a library that stands
// in for the clock, or one that falls between a reading of the clock and the arming of the
// timer. The ticks go on all the same, on the new clock's marks, instead of waiting an hour
// for the old ones when the clock went back an hour. The tick says that nothing changes
// until the mark after next, as the face does between its seconds, so that every tick arms
// the timer anew.
TEST(TickSource, ASetOfTheWallClockThatNobodyToldPutsTheNextTicksOnItsNewMarks)
{
    using platform::seams::ClockSetNotice;
    constexpr std::int64_t step = 100 * 1000000;
    const struct {
        const char* name;
        ClockSetNotice notice;
    } cases[] = {
        {"set by a library", ClockSetNotice::Untold},
        {"set between reading and arming", ClockSetNotice::WhileArming},
    };
    for (const auto& c : cases) {
        const std::int64_t offset = -3600LL * 1000000000 + 50 * 1000000;  // an hour back, off the old marks
        std::vector<std::int64_t> times;
        platform::seams::RecordWallTimerMarks(true);
        platform::Timer timer(100, [&] {
            times.push_back(WallNs());
            timer.NothingChangesFor(150);
        });
        timer.SetEnabled(true);
        RunUntil(times, 3);
        ASSERT_EQ(times.size(), 3u) << c.name;

        const std::int64_t setAt = WallNs() + offset;
        platform::seams::SetWallClock(offset, c.notice);
        RunUntil(times, 8);
        timer.SetEnabled(false);
        const std::int64_t now = WallNs() + offset;
        platform::seams::SetWallClock(0);
        const std::vector<std::int64_t> marks = platform::seams::WallTimerMarks();
        platform::seams::RecordWallTimerMarks(false);

        EXPECT_EQ(times.size(), 8u) << c.name << ": the ticks stopped when the clock was set";
        ASSERT_FALSE(marks.empty()) << c.name;
        EXPECT_EQ(marks.back() % step, 0) << c.name << ": armed off the marks";
        EXPECT_GT(marks.back(), setAt) << c.name << ": armed for a mark of the old clock";
        EXPECT_LE(marks.back(), platform::TickSource::NextMark(now, step) + step) << c.name
            << ": armed for a mark of the old clock";
    }
}

// The kernel's timers of this process, by descriptor: what /proc says of each.
std::map<int, std::string> KernelTimers()
{
    std::map<int, std::string> timers;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        if (std::filesystem::read_symlink(entry.path(), error).string() != "anon_inode:[timerfd]")
            continue;
        std::ifstream info("/proc/self/fdinfo/" + entry.path().filename().string());
        timers[std::stoi(entry.path().filename().string())] =
            std::string(std::istreambuf_iterator<char>(info), std::istreambuf_iterator<char>());
    }
    return timers;
}

// The number after a label in what /proc says of a timer (the flags in octal), or -1.
long Field(const std::string& info, const std::string& label)
{
    const std::size_t at = info.find(label + ":");
    return at == std::string::npos ? -1 : std::strtol(info.c_str() + at + label.size() + 1, nullptr, 0);
}

// Every timer waits on the wall clock's kernel timer and asks to be told when the clock is
// set: without the notice a clock set back an hour would leave it waiting an hour for its
// old expiry. As /proc shows it, whichever kind of timer and however long it sleeps.
TEST(TickSource, EveryTimerAsksTheKernelToTellItOfClockSets)
{
    constexpr long kAbsolute = 1, kCancelOnSet = 2;  // TFD_TIMER_ABSTIME, TFD_TIMER_CANCEL_ON_SET
    using Phase = platform::Timer::Phase;
    const struct {
        const char* name;
        Phase phase;
        std::int64_t sleep;  // what each tick says of the next change, in ms: 0 none
    } cases[] = {
        {"on the clock, ticking at every mark", Phase::OnTheClock, 0},
        {"on the clock, asleep for seconds", Phase::OnTheClock, 5000},
        {"from its start, ticking at every mark", Phase::FromStart, 0},
        {"from its start, asleep for seconds", Phase::FromStart, 5000},
    };
    for (const auto& c : cases) {
        const std::map<int, std::string> before = KernelTimers();
        std::vector<std::int64_t> times;
        platform::Timer timer(100, [&] {
            times.push_back(WallNs());
            if (c.sleep > 0)
                timer.NothingChangesFor(c.sleep);
        }, c.phase);
        timer.SetEnabled(true);
        RunUntil(times, c.sleep > 0 ? 1 : 3);
        ASSERT_FALSE(times.empty()) << c.name;
        platform::DoEvents(0);  // armed again after the tick
        std::vector<std::string> made;
        for (const auto& [fd, info] : KernelTimers())
            if (!before.count(fd))
                made.push_back(info);
        timer.SetEnabled(false);
        ASSERT_EQ(made.size(), 1u) << c.name << ": one kernel timer for the timer";
        EXPECT_EQ(Field(made[0], "clockid"), long(CLOCK_REALTIME)) << c.name << ":\n" << made[0];
        EXPECT_EQ(Field(made[0], "settime flags"), kAbsolute | kCancelOnSet)
            << c.name << ": armed without asking to be told of clock sets:\n" << made[0];
    }
}

TEST(TickSource, ATimerFromItsStartTicksOnlyAfterEachInterval)
{
    std::vector<steady_clock::time_point> times;
    platform::Timer timer(100, [&] { times.push_back(steady_clock::now()); }, platform::Timer::Phase::FromStart);
    const auto start = steady_clock::now();
    timer.SetEnabled(true);
    platform::DoEvents(0);
    EXPECT_TRUE(times.empty()) << "the first tick is one interval away";
    RunUntil(times, 3);
    timer.SetEnabled(false);
    ASSERT_EQ(times.size(), 3u);
    for (std::size_t i = 0; i < times.size(); ++i)
        EXPECT_GE(times[i] - start, std::chrono::milliseconds(100 * (i + 1))) << "tick " << i + 1;
}

TEST(TickSource, ATimerEnabledAgainStartsAgain)
{
    std::vector<std::int64_t> times;
    platform::Timer timer(100, [&] { times.push_back(WallNs()); });
    timer.SetEnabled(true);
    platform::DoEvents(0);
    timer.SetEnabled(false);
    timer.SetEnabled(true);
    platform::DoEvents(0);
    timer.SetEnabled(false);
    EXPECT_EQ(times.size(), 2u);
}

// A tick that says nothing it draws ever changes by itself is the last until something
// else happens, on either kind of timer, on a clock that goes on only as the test says.
TEST(TickSource, ATickThatSaysNothingEverChangesIsTheLast)
{
    constexpr std::int64_t start = 1797771723456;
    for (const platform::Timer::Phase phase : {platform::Timer::Phase::OnTheClock, platform::Timer::Phase::FromStart}) {
        platform::seams::SetInstant(start);
        int ticks = 0;
        platform::Timer timer(100, [&] {
            ++ticks;
            timer.NothingChangesFor(platform::Timer::kForever);
        }, phase);
        timer.SetEnabled(true);
        for (std::int64_t t = 100; t <= 5000; t += 100)
            platform::seams::RunTimersUntil(start + t);
        EXPECT_EQ(ticks, 1) << (phase == platform::Timer::Phase::OnTheClock ? "on the clock" : "from the start");
        timer.SetEnabled(false);
        platform::seams::SetInstant(std::nullopt);
    }
}

TEST(TickSource, ATimerStoppedByItsOwnTickTicksNoMore)
{
    int ticks = 0;
    platform::Timer stopper(100, [&] {
        ++ticks;
        stopper.SetEnabled(false);
    });
    stopper.SetEnabled(true);
    platform::DoEvents(0);
    platform::DoEvents(0);
    EXPECT_EQ(ticks, 1);
    EXPECT_FALSE(stopper.Enabled());
}

}  // namespace
