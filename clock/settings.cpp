// The settings file "tokib.dat": read once at start, written once at exit.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "clock/form1.h"
#include "info/form2.h"
#include "platform/app.h"
#include "platform/binary_file.h"
#include "platform/config_folder.h"
#include "platform/screens.h"

namespace tokibako {
namespace {

using platform::BinaryFile;

// Where the settings are read from and where they are saved.
struct SettingsPaths {
    std::string read, write;
};

// The file beside the program, as a portable copy keeps it, whenever it may be written
// there. A copy installed for all users cannot, and every start would be a first run:
// its user's settings go to the desktop's per-user folder instead, and until that file
// exists the one beside the program still gives them.
SettingsPaths SettingsPath()
{
    const std::string beside = platform::ProgramFolder() + "/tokib.dat";
    if (BinaryFile::Writable(beside))
        return {beside, beside};
    const std::string config = platform::UserConfigFolder();
    if (config.empty())
        return {beside, beside};
    const std::string own = config + "/tokibako/tokib.dat";
    if (!BinaryFile::Exists(own) && BinaryFile::Exists(beside))
        return {beside, own};
    return {own, own};
}

bool Beside(const std::string& path)
{
    return path == platform::ProgramFolder() + "/tokib.dat";
}

std::int16_t Truth(bool value)
{
    return value ? -1 : 0;
}

// A window outside the 16-bit range would otherwise not fit the record: it is kept at
// the nearest position that does.
std::int16_t StoredPosition(float twips)
{
    constexpr float lowest = std::numeric_limits<std::int16_t>::min();
    constexpr float highest = std::numeric_limits<std::int16_t>::max();
    return std::int16_t(std::nearbyint(std::clamp(twips, lowest, highest)));
}

float Overlap(float a, float aLength, float b, float bLength)
{
    return std::min(a + aLength, b + bLength) - std::max(a, b);
}

float Gap(float a, float aLength, float b, float bLength)
{
    return std::max({0.0f, b - (a + aLength), a - (b + bLength)});
}

// Keeps a start within a screen's span, at its near edge when the window is the larger.
float Within(float start, float length, float screenStart, float screenLength)
{
    return std::max(screenStart, std::min(start, screenStart + screenLength - length));
}

// A position saved on a monitor since removed would leave the window where the user can
// neither see it nor drag it back: such a window goes wholly inside the nearest screen.
void KeepOnScreen(platform::Window& window)
{
    const std::vector<platform::ScreenArea> screens = platform::Screens();
    const float left = window.Left(), top = window.Top();
    const float width = window.Width(), height = window.Height();
    // What counts is the pixels the window covers: a fraction of a pixel on a screen
    // rounds away.
    const platform::ScreenArea at = platform::Occupied(left, top, width, height);
    const platform::ScreenArea* nearest = nullptr;
    float nearestDistance = 0;
    for (const platform::ScreenArea& s : screens) {
        if (Overlap(at.left, at.width, s.left, s.width) > 0 && Overlap(at.top, at.height, s.top, s.height) > 0)
            return;
        const float dx = Gap(at.left, at.width, s.left, s.width), dy = Gap(at.top, at.height, s.top, s.height);
        const float distance = dx * dx + dy * dy;
        if (!nearest || distance < nearestDistance) {
            nearest = &s;
            nearestDistance = distance;
        }
    }
    if (nearest)
        window.Move(Within(left, width, nearest->left, nearest->width),
                    Within(top, height, nearest->top, nearest->height));
}

}  // namespace

void Form1::LoadSettings()
{
    SettingsBytes bytes{};
    {
        // A file that cannot be opened or read leaves the record zero: the first run. The
        // file beside the program is made at once, the per-user one only when saved.
        const SettingsPaths paths = SettingsPath();
        BinaryFile file(paths.read, Beside(paths.read) ? BinaryFile::Missing::Create : BinaryFile::Missing::Leave);
        // One that is there but cannot be read (a failing disk) may hold the user's
        // settings still: the first run's values must not be saved over it.
        keepSettingsFile = !file.Get(bytes) && BinaryFile::Exists(paths.read) && paths.read == paths.write;
    }
    settings = DecodeSettings(bytes);

    Move(settings.windowLeft, settings.windowTop);
    KeepOnScreen(*this);

    // Any non-zero value counts as true.
    menuTop.SetChecked(settings.onTop != 0);
    menuTimeAMPM.SetChecked(settings.time12Hour != 0);
    menuTime24.SetChecked(!menuTimeAMPM.Checked());
    menuTimeInVis.SetChecked(settings.timeHidden != 0);
    menuDate.SetChecked(settings.showDate != 0);
    menuWinTime.SetChecked(settings.showUptime != 0);
    menuWebTime.SetChecked(settings.showBeat != 0);
    menuBack.SetChecked(settings.showBackground != 0);
    menuCcchiVis.SetChecked(settings.showCreature != 0);
    menuCcchiLove.SetEnabled(menuCcchiVis.Checked());
    menuCcchiFood.SetEnabled(menuCcchiVis.Checked());
    menuAnalogue.SetChecked(settings.showAnalogue != 0);
    menuMemory.SetChecked(settings.showInfoWindow != 0);

    if (settings.initialised != 0) {
        Form2& info = form2();
        if (menuMemory.Checked())
            info.SetVisible(true);
        // A page beyond the scroll bar's range (only a foreign file holds one) shows the last page.
        info.HScroll1.SetValue(std::min<int>(settings.infoPage, info.HScroll1.Max()));
        // In and out of the topmost band again: both windows end up in front of the others.
        MakeTopmost(*this);
        MakeTopmost(info);
        if (!menuTop.Checked()) {
            MakeNotTopmost(*this);
            MakeNotTopmost(info);
        }
    } else {
        menuDate.SetChecked(true);
        menuWinTime.SetChecked(true);
        menuWebTime.SetChecked(true);
        menuBack.SetChecked(true);
        menuMemory.SetChecked(false);
        MakeNotTopmost(*this);
        settings.initialised = -1;  // reaches the file at exit
    }
}

void Form1::SaveSettings()
{
    // The window manager may have kept the window from its last move, or moved it, with
    // word of it still on the way: the position saved is where the window stands.
    Locate();
    settings.windowLeft = StoredPosition(Left());
    settings.windowTop = StoredPosition(Top());
    settings.onTop = Truth(menuTop.Checked());
    settings.time12Hour = Truth(menuTimeAMPM.Checked());
    settings.timeHidden = Truth(menuTimeInVis.Checked());
    settings.showDate = Truth(menuDate.Checked());
    settings.showUptime = Truth(menuWinTime.Checked());
    settings.showBeat = Truth(menuWebTime.Checked());
    settings.showBackground = Truth(menuBack.Checked());
    settings.showCreature = Truth(menuCcchiVis.Checked());
    settings.showAnalogue = Truth(menuAnalogue.Checked());
    settings.showInfoWindow = Truth(menuMemory.Checked());
    // An info window never made would be made now only to report its first page, 0; the
    // program ends at once, and at the end of the X session there is no display to make it on.
    settings.infoPage = Form2Loaded() ? std::uint8_t(form2().HScroll1.Value()) : 0;

    if (keepSettingsFile)
        return;
    // A file that cannot be written keeps what it held; there is no one to tell.
    const std::string path = SettingsPath().write;
    BinaryFile file(path, Beside(path) ? BinaryFile::Missing::Create : BinaryFile::Missing::CreateWithFolders);
    file.Put(EncodeSettings(settings));
}

}  // namespace tokibako
