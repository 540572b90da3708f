// A clock that wakes only when its face changes against one that ticks at every mark, on
// a clock that goes on only as the test says: at every 100 ms mark both show the same face,
// pixel for pixel, and their creatures stand in the same place, through a beat, midnight,
// menu switches, the creature shown and hidden, and the window hidden and shown again.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "clock/form1.h"
#include "platform/datetime.h"
#include "platform/seams/seams.h"

namespace tokibako {
namespace {

namespace seams = platform::seams;

constexpr int kWidth = 118, kHeight = 80;
constexpr std::int64_t kMark = 100;

// 23:55:50 on 3 December 2000 in Tokyo: midnight 250 s on, while only the date and the beat
// are shown; a new beat 19.6 s on and every 86.4 s after.
constexpr std::int64_t kStart = 975855350000;
// The system started 3 h 25 min 7.437 s before: the uptime's second has a phase of its own.
constexpr std::int64_t kBoot = kStart - ((3 * 60 + 25) * 60 + 7) * 1000 - 437;

std::int64_t UtcMs(const platform::DateTime& t)
{
    const std::int64_t days = platform::DateSerial(t.year, t.month, t.day) - platform::DateSerial(1970, 1, 1);
    return ((days * 24 + t.hour) * 60 + t.minute) * 60000 + t.second * 1000 + t.millisecond;
}

// A sequence of random numbers of its own for each clock, so that each draws what the other does.
struct Random {
    std::uint32_t state = 12345;
    float Next()
    {
        state = state * 1664525u + 1013904223u;
        return float(state >> 8) * (1.0f / 16777216.0f);
    }
};

struct Clock {
    std::unique_ptr<Form1> form = std::make_unique<Form1>();
    Random random;
    Clock()
    {
        form->SetHeight(1295);
        form->BuildDialTables();
        for (platform::MenuItem* item : {&form->menuTimeAMPM, &form->menuTimeInVis, &form->menuAnalogue,
                                         &form->menuCcchiVis, &form->menuMemory})
            item->SetChecked(false);
        for (platform::MenuItem* item : {&form->menuTime24, &form->menuDate, &form->menuWebTime,
                                         &form->menuWinTime, &form->menuBack})
            item->SetChecked(true);
        form->Show();
    }
    std::vector<platform::Colour> Face() const
    {
        std::vector<platform::Colour> pixels;
        pixels.reserve(kWidth * kHeight);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                pixels.push_back(form->surface().PixelAt(x, y));
        return pixels;
    }
};

// What happens at a moment (milliseconds after the start), to both clocks alike.
struct Event {
    std::int64_t at;
    const char* what;
    std::function<void(Form1&)> act;
};

void Choose(platform::MenuItem Form1::*item, Form1& form)
{
    (form.*item).Click();
}

const std::vector<Event>& Scenario()
{
    using F = Form1;
    static const std::vector<Event> events = {
        {5000, "analogue clock on", [](F& f) { Choose(&F::menuAnalogue, f); }},
        {20050, "creature shown", [](F& f) { Choose(&F::menuCcchiVis, f); }},
        {31000, "creature hidden", [](F& f) { Choose(&F::menuCcchiVis, f); }},
        {45030, "clock hidden", [](F& f) { f.ToggleVisibility(); }},
        {60070, "clock shown", [](F& f) { f.ToggleVisibility(); }},
        {70000, "12-hour time", [](F& f) { Choose(&F::menuTimeAMPM, f); }},
        {120040, "creature shown", [](F& f) { Choose(&F::menuCcchiVis, f); }},
        {125000, "clock hidden, creature walking", [](F& f) { f.ToggleVisibility(); }},
        {140020, "clock shown", [](F& f) { f.ToggleVisibility(); }},
        {150000, "creature hidden", [](F& f) { Choose(&F::menuCcchiVis, f); }},
        {200050, "time line hidden", [](F& f) { Choose(&F::menuTimeInVis, f); }},
        {210000, "analogue clock off", [](F& f) { Choose(&F::menuAnalogue, f); }},
        {220000, "uptime off", [](F& f) { Choose(&F::menuWinTime, f); }},
        {260000, "title off", [](F& f) { Choose(&F::menuBack, f); }},
        {280000, "time line shown", [](F& f) { Choose(&F::menuTimeInVis, f); }},
        {290000, "uptime on", [](F& f) { Choose(&F::menuWinTime, f); }},
    };
    return events;
}

class FaceSkipping : public ::testing::Test {
protected:
    void SetUp() override
    {
        seams::SetInstant(kStart);
        seams::SetTickCount([] { return std::uint32_t(UtcMs(platform::UtcNow()) - kBoot); });
        seams::SetRandom([this] { return drawing->random.Next(); });
    }
    void TearDown() override
    {
        seams::SetRandom({});
        seams::SetTickCount({});
        seams::SetInstant(std::nullopt);
    }

    // Runs the scenario for `duration` ms: the reference ticks at every mark as the design
    // says, the other sleeps as its timer says; their faces are compared at every mark.
    void Run(std::int64_t duration)
    {
        Clock reference, skipping;
        drawing = &skipping;
        skipping.form->Timer1.SetEnabled(true);
        std::size_t next = 0;
        int marks = 0;
        for (std::int64_t t = 0; t <= duration; t += kMark, ++marks) {
            const std::int64_t mark = kStart + t;
            drawing = &skipping;
            ticks += seams::RunTimersUntil(mark);
            drawing = &reference;
            seams::SetInstant(mark);
            reference.form->Timer1_Timer();
            for (; next < Scenario().size() && Scenario()[next].at < t + kMark; ++next) {
                const Event& e = Scenario()[next];
                // The one whose sleep the event ends goes first: its catching up draws its own numbers.
                drawing = &skipping;
                ticks += seams::RunTimersUntil(kStart + e.at);
                e.act(*skipping.form);
                drawing = &reference;
                e.act(*reference.form);
                last = e.what;
            }
            const std::string when = std::to_string(t) + " ms, after \"" + last + "\"";
            ASSERT_EQ(skipping.form->Visible(), reference.form->Visible()) << when;
            if (!reference.form->Visible())
                continue;  // nothing of a hidden face can be seen: it is made up as it shows again
            ASSERT_EQ(skipping.form->creatureX, reference.form->creatureX) << when;
            ASSERT_EQ(skipping.form->creatureY, reference.form->creatureY) << when;
            ASSERT_TRUE(skipping.Face() == reference.Face()) << "the faces differ at " << when;
        }
        skipping.form->Timer1.SetEnabled(false);
        // Most marks change nothing: the time line's second and the uptime's come twice a second.
        EXPECT_LT(ticks, marks / 2) << "of " << marks << " marks";
    }

    Clock* drawing = nullptr;  // whose random numbers are drawn
    int ticks = 0;             // of the clock that sleeps
    std::string last = "the start";
};

TEST_F(FaceSkipping, AtEveryMarkTheFaceIsThatOfAClockThatTicksAtEveryMark)
{
    Run(300000);
}

// A face that shows no reading of a clock and no creature never changes by itself: after its
// first tick the clock does not tick again until something happens.
TEST_F(FaceSkipping, AFaceWithoutReadingsTicksOnce)
{
    Clock clock;
    drawing = &clock;
    for (platform::MenuItem* item : {&clock.form->menuDate, &clock.form->menuWebTime, &clock.form->menuWinTime})
        item->SetChecked(false);
    clock.form->menuTimeInVis.SetChecked(true);
    clock.form->Timer1.SetEnabled(true);
    for (std::int64_t t = 0; t <= 5000; t += kMark)
        ticks += seams::RunTimersUntil(kStart + t);
    clock.form->Timer1.SetEnabled(false);
    EXPECT_EQ(ticks, 1);
}

// A face that shows only the date, or the date and .beat, sleeps until a reading next
// changes, hours or a beat away. A new time zone (the desktop's settings change it) changes
// the date, and must show all the same, at the look at the zone that the sleeping clock
// takes once a second. (.beat follows Japan's clock, whatever the zone.)
TEST_F(FaceSkipping, ANewZoneShowsOnAFaceThatSleepsLong)
{
    // 08:00:00 on 4 December 2000 in Tokyo; 23:00 on the 3rd in London.
    constexpr std::int64_t kMorning = 975884400000;
    struct Zone {
        ~Zone() { setenv("TZ", "Asia/Tokyo", 1); }
    } restored;
    const struct {
        const char* name;
        std::vector<platform::MenuItem Form1::*> shown;
    } cases[] = {
        {"the date alone", {&Form1::menuDate}},
        {"the date and .beat", {&Form1::menuDate, &Form1::menuWebTime}},
    };
    for (const auto& c : cases) {
        setenv("TZ", "Asia/Tokyo", 1);
        seams::SetInstant(kMorning);
        Clock reference, sleeping;
        for (Clock* clock : {&reference, &sleeping}) {
            Form1& f = *clock->form;
            for (platform::MenuItem* item : {&f.menuDate, &f.menuWebTime, &f.menuWinTime, &f.menuBack})
                item->SetChecked(false);
            f.menuTimeInVis.SetChecked(true);
            for (platform::MenuItem Form1::*item : c.shown)
                (f.*item).SetChecked(true);
        }
        drawing = &sleeping;
        sleeping.form->Timer1.SetEnabled(true);
        ticks = seams::RunTimersUntil(kMorning + 5000);
        ASSERT_EQ(ticks, 1) << c.name << ": the face does not sleep";
        drawing = &reference;
        reference.form->Timer1_Timer();
        const std::vector<platform::Colour> inTokyo = reference.Face();
        ASSERT_TRUE(sleeping.Face() == inTokyo) << c.name;

        setenv("TZ", "Europe/London", 1);
        drawing = &sleeping;
        seams::RunTimersUntil(kMorning + 6000);
        drawing = &reference;
        reference.form->Timer1_Timer();
        ASSERT_FALSE(reference.Face() == inTokyo) << c.name << ": the zone changes nothing on the face";
        EXPECT_TRUE(sleeping.Face() == reference.Face()) << c.name << ": a second later the face still shows Tokyo's";
        sleeping.form->Timer1.SetEnabled(false);
    }
}

}  // namespace
}  // namespace tokibako
