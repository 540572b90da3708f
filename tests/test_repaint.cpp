// What a tick sends to the screen: only the places of the face that changed, and every
// pixel that changed lies in one of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "clock/form1.h"
#include "platform/app.h"
#include "platform/seams/seams.h"

namespace tokibako {
namespace {

namespace seams = platform::seams;

// The area compared, in pixels. Pixels() lays it out row by row and the test indexes it as y *
// kWidth + x, so pixel 5,2 is entry 2 * 118 + 5 = 241; both must keep the same order.
constexpr int kWidth = 118, kHeight = 80;

// A braced list that stops early keeps the remaining defaults: {3, 30, 46} moves only the clock,
// while the uptime stays at 3723000 ms, or 01:02:03.
struct Moment {
    int hour = 3, minute = 30, second = 45;
    std::uint32_t ticks = 3723000;
};

// Holds one form with a fixed clock, uptime and random source, so that two ticks differ only by
// what a case changes. The test also calls SetUp and TearDown itself, to give each case a fresh
// form.
class Repaint : public ::testing::Test {
protected:
    void SetUp() override
    {
        seams::SetRandom([] { return 0.3f; });  // the creature walks right, a pixel a tick
        form = std::make_unique<Form1>();
        form->SetHeight(1295);
        form->BuildDialTables();
        // Every switch is set explicitly, so the starting face does not depend on the form's own
        // defaults.
        for (platform::MenuItem* item : {&form->menuTimeAMPM, &form->menuTimeInVis, &form->menuAnalogue,
                                         &form->menuCcchiVis})
            item->SetChecked(false);
        for (platform::MenuItem* item : {&form->menuTime24, &form->menuDate, &form->menuWebTime,
                                         &form->menuWinTime, &form->menuBack})
            item->SetChecked(true);
        seams::RecordRepaints(true);
    }
    void TearDown() override
    {
        // The form goes while the fixed clock is still in place. This can run twice in a row, as
        // after the last case, because resetting an empty pointer does nothing.
        seams::RecordRepaints(false);
        form.reset();
        seams::SetNow(std::nullopt);
        seams::SetTickCount({});
        seams::SetRandom({});
    }

    void Tick(const Moment& m)
    {
        platform::DateTime t;
        t.year = 2000, t.month = 12, t.day = 3, t.hour = m.hour, t.minute = m.minute, t.second = m.second;
        seams::SetNow(t);
        // The count is captured by value, since the function is kept after this call and the
        // Moment may be gone by then.
        seams::SetTickCount([ticks = m.ticks] { return ticks; });
        form->Timer1_Timer();
        platform::DoEvents(0);  // the drawing reaches the screen
    }

    std::vector<platform::Colour> Pixels() const
    {
        std::vector<platform::Colour> pixels;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                pixels.push_back(form->surface().PixelAt(x, y));
        return pixels;
    }

    std::unique_ptr<Form1> form;
};

bool Inside(const seams::ScreenRect& r, int x, int y)
{
    // The right and bottom edges are outside: x = 10 with width 5 covers 10 to 14, and an empty
    // rectangle covers nothing.
    return x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
}

TEST_F(Repaint, ATickRepaintsOnlyWhereTheFaceChanged)
{
    const struct {
        const char* what;
        std::function<void(Form1&)> setUp;
        Moment first, second;
        bool changes;
        // Runs after the first picture is taken, so what it alters counts as a change.
        std::function<void(Form1&)> between = [](Form1&) {};
        bool small = true;  // a digit or a step, not a whole element of the face
    } cases[] = {
        {"nothing changes", [](Form1&) {}, {}, {}, false},
        {"a new second", [](Form1&) {}, {}, {3, 30, 46}, true},
        {"a new minute", [](Form1&) {}, {3, 30, 59}, {3, 31, 0}, true},
        {"a new hour that widens the line", [](Form1&) {}, {9, 59, 59}, {10, 0, 0}, true},
        {"the uptime's second", [](Form1&) {}, {}, {3, 30, 45, 3724000}, true},
        {"the creature steps", [](Form1& f) { f.menuCcchiVis.SetChecked(true); }, {}, {}, true},
        {"the second hand moves", [](Form1& f) { f.menuAnalogue.SetChecked(true); }, {}, {3, 30, 46}, true},
        {"the slanted title goes", [](Form1&) {}, {}, {}, true, [](Form1& f) { f.menuBack.SetChecked(false); },
         false},
        {"the 12-hour form", [](Form1&) {}, {}, {}, true, [](Form1& f) {
             // At 3:30:45 the line only gains " AM" and its digits stay, so the small limits still
             // apply.
             f.menuTimeAMPM.SetChecked(true);
             f.menuTime24.SetChecked(false);
         }},
    };
    bool first = true;
    for (const auto& c : cases) {
        // The framework has already set up the first case.
        if (!first)
            SetUp();
        first = false;
        c.setUp(*form);
        Tick(c.first);
        const auto before = Pixels();
        // Drops what the first tick sent; left in, those rectangles could cover a change that the
        // second tick failed to send.
        seams::Repaints().clear();
        c.between(*form);
        Tick(c.second);
        const auto after = Pixels();
        const auto& repaints = seams::Repaints();

        int changed = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                if (before[std::size_t(y * kWidth + x)] == after[std::size_t(y * kWidth + x)])
                    continue;
                ++changed;
                bool covered = false;
                for (const auto& r : repaints)
                    covered |= Inside(r, x, y);
                EXPECT_TRUE(covered) << c.what << ": pixel " << x << "," << y << " changed unseen";
            }
        if (changed == 0) {
            EXPECT_TRUE(repaints.empty()) << c.what;
        } else if (c.small) {
            // A changed digit or a step is a small place, not the band of a whole line.
            int area = 0;
            for (const auto& r : repaints)
                area += r.width * r.height;
            // The limit is 118 * 80 / 4 = 2360 pixels, which a full-width band 20 rows high
            // already reaches. Overlapping rectangles count twice.
            EXPECT_LT(area, kWidth * kHeight / 4) << c.what;
            EXPECT_LE(repaints.size(), 4u) << c.what;
        }
        // Without this, a case whose change never got drawn would pass with no pixels and no
        // repaints.
        EXPECT_EQ(changed > 0, c.changes) << c.what;
        TearDown();
    }
}

// What goes straight onto the window leaves the corner buttons to their own pictures and
// leaves out nothing else: the creature walks into both corners, under the buttons, out
// along their edges and round the corner of the info button, and at every step every
// pixel that changed outside the buttons goes out, and not one pixel of a button.
TEST_F(Repaint, WhatGoesOntoTheWindowIsTheChangeLessTheButtons)
{
    const seams::ScreenRect buttons[] = {{110, 0, 8, 8}, {110, 72, 8, 8}};  // the close and info buttons
    auto underButton = [&](int x, int y) {
        return std::any_of(std::begin(buttons), std::end(buttons), [&](const auto& b) { return Inside(b, x, y); });
    };
    // The directions of the walk: each a number that the creature's draw turns into it.
    constexpr float kUp = 0.0f, kRight = 0.34f, kLeft = 0.67f, kDown = 0.95f;
    std::vector<float> walk;
    auto go = [&walk](float direction, int steps) { walk.insert(walk.end(), std::size_t(steps), direction); };
    go(kRight, 115);                 // along the top, into the corner under the close button
    go(kDown, 75);                   // down the right edge, out from under it and in under the info button
    go(kLeft, 4), go(kUp, 10);       // out along its top edge and up beside it
    go(kRight, 4), go(kDown, 10);    // and back in from above
    go(kLeft, 6), go(kUp, 68);       // up beside the right edge
    go(kRight, 6), go(kUp, 4);       // in under the close button from its side
    float direction = kRight;
    seams::SetRandom([&direction] { return direction; });
    form->menuCcchiVis.SetChecked(true);
    form->Show();  // the buttons stand on a window that is shown
    Tick({});
    seams::RecordPutsOntoWindow(true);

    int touching = 0;  // steps whose changes reached under a button
    for (std::size_t step = 0; step < walk.size(); ++step) {
        direction = walk[step];
        const auto before = Pixels();
        seams::Repaints().clear();
        seams::PutsOntoWindow().clear();
        Tick({});
        const auto after = Pixels();
        const std::vector<seams::ScreenRect> puts = seams::PutsOntoWindow();
        const std::string where = "step " + std::to_string(step) + ", the creature at " +
                                  std::to_string(form->creatureX / 15) + "," + std::to_string(form->creatureY / 15);
        for (const auto& r : seams::Repaints())
            for (const auto& b : buttons)
                touching += r.x < b.x + b.width && b.x < r.x + r.width && r.y < b.y + b.height && b.y < r.y + r.height;
        for (const auto& r : puts)
            for (int y = r.y; y < r.y + r.height; ++y)
                for (int x = r.x; x < r.x + r.width; ++x)
                    if (underButton(x, y)) {
                        ADD_FAILURE() << where << ": pixel " << x << "," << y << " of a button put over with the face";
                        seams::RecordPutsOntoWindow(false);
                        return;
                    }
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                if (underButton(x, y) || before[std::size_t(y * kWidth + x)] == after[std::size_t(y * kWidth + x)])
                    continue;
                if (std::none_of(puts.begin(), puts.end(), [&](const auto& r) { return Inside(r, x, y); })) {
                    ADD_FAILURE() << where << ": pixel " << x << "," << y << " changed and was left out";
                    seams::RecordPutsOntoWindow(false);
                    return;
                }
            }
    }
    seams::RecordPutsOntoWindow(false);
    EXPECT_EQ(form->creatureX, 1650);
    EXPECT_EQ(form->creatureY, 0);
    EXPECT_GT(touching, 20) << "the walk hardly went under the buttons";
}

}  // namespace
}  // namespace tokibako
