// The analogue clock: point tables built once by walking two ellipses, and three
// hands looked up in them on every tick.
#include <cmath>

#include "clock/form1.h"
#include "platform/datetime.h"

namespace tokibako {

namespace {
int Round(double v)
{
    return int(std::nearbyint(v));  // to nearest, ties to even
}

// Walks one ellipse in 60 steps from its start point; the angle carries on between walks.
void Walk(float& angle, float step, int radiusX, int radiusY, int x, int y,
          std::array<std::int16_t, 61>& xs, std::array<std::int16_t, 61>& ys)
{
    xs[0] = std::int16_t(x);
    ys[0] = std::int16_t(y);
    for (int k = 1; k <= 60; ++k) {
        const float prev = angle;
        angle = angle + step;
        // Each step adds a rounded difference between neighbouring angles to whole-number
        // coordinates, so rounding errors carry along the walk. With radii 600 and 585 from (825,
        // 0), the first step rounds 62.7 to 63 and 3.2 to 3, giving (888, 3).
        const auto dx = std::int16_t(Round((std::cos(double(angle)) - std::cos(double(prev))) * radiusX));
        const auto dy = std::int16_t(Round((std::sin(double(angle)) - std::sin(double(prev))) * radiusY));
        x += dx;
        y += dy;
        xs[k] = std::int16_t(x);
        ys[k] = std::int16_t(y);
    }
}
}  // namespace

DialTables MakeDialTables(float clientWidth, float clientHeight)
{
    const int wi = Round(clientWidth);
    const int hi = Round(clientHeight);
    const int cx = wi / 2 - 60;
    const auto outerRadiusX = std::int16_t(hi / 2), outerRadiusY = std::int16_t(hi / 2 - 15);
    const auto innerRadiusX = std::int16_t(hi / 3), innerRadiusY = std::int16_t(hi / 3 - 15);
    constexpr double kPi = 3.14159265358979;
    float angle = float(-kPi / 2);
    const float step = float(6 * kPi / 180);

    DialTables t;
    Walk(angle, step, outerRadiusX, outerRadiusY, cx, 0, t.outerX, t.outerY);
    // The angle is passed by reference and has gone a full turn, so this walk starts at the top
    // again. Both ellipses share the centre DrawHands uses: at a height of 1200 the outer gives 0
    // + 585 and the inner 200 + 385.
    Walk(angle, step, innerRadiusX, innerRadiusY, cx, Round(clientHeight / 6.0f), t.innerX, t.innerY);
    return t;
}

int HourHandIndex(int hour, int minute)
{
    // The minutes add 0 to 5, so 15:47 gives 5 * 3 + 4 = 19, and 11:50 gives 60, the last of the
    // 61 entries.
    return 5 * (hour % 12) + minute / 10;
}

void Form1::BuildDialTables()
{
    dialTables = MakeDialTables(ScaleWidth(), ScaleHeight());
}

void Form1::DrawHands()
{
    if (!menuAnalogue.Checked())
        return;
    const platform::DateTime now = platform::Now();
    platform::Surface& s = surface();
    s.SetForeColor(platform::RGB(127, 127, 127));
    const int ox = Round(ScaleWidth()) / 2 - 60;
    const int oy = Round(ScaleHeight()) / 2 - 15;
    const DialTables& t = dialTables;

    const int i = HourHandIndex(now.hour, now.minute);
    s.SetCurrentX(float(ox));
    s.SetCurrentY(float(oy));
    s.SetDrawWidth(3);
    s.Line(t.innerX[i], t.innerY[i]);

    s.SetCurrentX(float(ox));
    s.SetCurrentY(float(oy));
    s.SetDrawWidth(2);
    s.Line(t.outerX[now.minute], t.outerY[now.minute]);

    s.SetCurrentX(float(ox));
    s.SetCurrentY(float(oy));
    s.SetDrawWidth(1);
    s.Line(t.outerX[now.second], t.outerY[now.second]);
    // Lets MsUntilTheFaceChanges end the sleep at the next second; with the analogue clock off it
    // stays empty and asks for no wake.
    drawn.hands = now;
}

}  // namespace tokibako
