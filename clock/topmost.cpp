// Putting a window into and out of the always-on-top band.
#include "clock/form1.h"
#include "platform/user32.h"

namespace tokibako {

namespace {
constexpr std::uint32_t kKeepPlaceAndSize = platform::SWP_NOMOVE | platform::SWP_NOSIZE;
}  // namespace

std::int32_t Form1::MakeTopmost(platform::Window& window)
{
    return platform::SetWindowPos(window.hWnd(), platform::HWND_TOPMOST, 0, 0, 0, 0, kKeepPlaceAndSize);
}

std::int32_t Form1::MakeNotTopmost(platform::Window& window)
{
    return platform::SetWindowPos(window.hWnd(), platform::HWND_NOTOPMOST, 0, 0, 0, 0, kKeepPlaceAndSize);
}

// The public twins make the same single call and give no result.
void Form1::TopFrm(platform::Window& window)
{
    MakeTopmost(window);
}

void Form1::NoTopFrm(platform::Window& window)
{
    MakeNotTopmost(window);
}

}  // namespace tokibako
