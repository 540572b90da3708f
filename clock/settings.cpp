// The settings file "tokib.dat": read once at start, written once at exit.
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <span>
#include <string>

#include "clock/form1.h"
#include "clock/settings_extension.h"
#include "info/form2.h"
#include "platform/app.h"
#include "platform/binary_file.h"
#include "platform/config_folder.h"
#include "platform/screens.h"
#include "platform/warning.h"

namespace tokibako {
namespace {

using platform::BinaryFile;
using platform::OwnFolder;

constexpr char kFileName[] = "tokib.dat";
constexpr char kUserFolder[] = "tokibako";  // in the desktop's per-user folder

std::string BesidePath()
{
    return platform::ProgramFolder() + "/" + kFileName;
}

// The file beside the program, as a copy of the user's own keeps it (a build tree, a
// folder unpacked or copied), whenever it may be written there. An installed copy never
// writes into its folder, whoever runs it: that file would become every user's starting
// settings and keep the folder from being removed. Such a copy, and one that cannot write
// beside itself, keeps the settings in the user's own folder; until that file exists the
// one beside the program still gives them.
bool UsesFileBeside()
{
    return !platform::InstalledCopy() && BinaryFile::Writable(BesidePath());
}

void SayNotSaved(const std::string& why)
{
    platform::Warn("the settings are not saved: " + why);
}

std::int16_t Truth(bool value)
{
    return value ? -1 : 0;
}

// Whole twips, ties to even, as far as the extension's 32 bits reach.
std::int32_t StoredPosition(float twips)
{
    constexpr double lowest = std::numeric_limits<std::int32_t>::min();
    constexpr double highest = std::numeric_limits<std::int32_t>::max();
    return std::int32_t(std::nearbyint(std::clamp(double(twips), lowest, highest)));
}

float Overlap(float a, float aLength, float b, float bLength)
{
    return std::min(a + aLength, b + bLength) - std::max(a, b);
}

// Keeps a start within a span, at its near edge when the window is the larger.
float Within(float start, float length, float spanStart, float spanLength)
{
    return std::max(spanStart, std::min(start, spanStart + spanLength - length));
}

// How much of the face a person needs to see and take hold of, each way: 16 pixels, twice
// the corner buttons. The frame around the face takes no drag.
constexpr float kGrip = 16 * platform::kTwipsPerPixel;

// A position saved on a monitor since removed, or one that leaves a strip of a pixel at
// an edge or the face under a panel, would leave the clock where the user can neither see
// it nor drag it back. Such a clock comes wholly into the work area of the screen it
// covers the most of, or the nearest; one that shows a grip of its face inside the work
// area of a screen stays where the user put it.
void KeepInReach(platform::Window& window)
{
    const std::vector<platform::ScreenArea> workAreas = platform::WorkAreas();
    if (workAreas.empty())
        return;  // nothing known to bring it to
    const float left = window.Left(), top = window.Top();
    const float width = window.Width(), height = window.Height();
    // What counts is the pixels the window covers: a fraction of a pixel rounds away.
    const platform::ScreenArea at = platform::Occupied(left, top, width, height);
    const float frameX = (width - window.ScaleWidth()) / 2, frameY = (height - window.ScaleHeight()) / 2;
    const platform::ScreenArea face{at.left + frameX, at.top + frameY, window.ScaleWidth(), window.ScaleHeight()};
    for (const platform::ScreenArea& work : workAreas)
        if (Overlap(face.left, face.width, work.left, work.width) >= kGrip &&
            Overlap(face.top, face.height, work.top, work.height) >= kGrip)
            return;
    const platform::ScreenArea work = platform::WorkArea(at);
    window.Move(Within(left, width, work.left, work.width), Within(top, height, work.top, work.height));
}

}  // namespace

void Form1::LoadSettings()
{
    // A file that cannot be opened or read leaves the record zero: the first run. One
    // that is there but cannot be read (a failing disk) may hold the user's settings
    // still: the first run's values must not be saved over it.
    SettingsFileBytes bytes{};
    if (UsesFileBeside()) {
        // Made at once, empty, as the first run's file.
        BinaryFile file(BesidePath(), BinaryFile::Missing::Create);
        keepSettingsFile = !file.Get(bytes) && BinaryFile::Exists(BesidePath());
    } else {
        // The user's own file is made only when saved. One that cannot be used (a link,
        // another user's, a path too long) counts as absent.
        const OwnFolder folder = platform::UserConfigFolder(kUserFolder, OwnFolder::Make::No);
        BinaryFile own(folder, kFileName);
        if (own.IsOpen())
            keepSettingsFile = !own.Get(bytes);
        else
            BinaryFile(BesidePath(), BinaryFile::Missing::Leave).Get(bytes);
    }
    settings = DecodeSettings(RecordOf(bytes));

    // The record holds the position as near as its 16 bits can; the extension after it,
    // while the record still agrees with it, holds it exactly. One that a copy reading only
    // the record has left behind no longer agrees: that copy's position is the last one.
    const std::optional<PositionExtension> extension = DecodePositionExtension(ExtensionOf(bytes));
    positionExtended = extension.has_value();
    if (extension && Agrees(*extension, settings))
        Move(float(extension->windowLeft), float(extension->windowTop));
    else
        Move(settings.windowLeft, settings.windowTop);
    KeepInReach(*this);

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
        // The first run: the zero record's marks, and these on. The menu is made without
        // marks, so these are the program's only defaults.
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
    const PositionExtension at{StoredPosition(Left()), StoredPosition(Top())};
    // Past the record's range its fields hold the nearest position they can.
    settings.windowLeft = SixteenBitTwips(at.windowLeft);
    settings.windowTop = SixteenBitTwips(at.windowTop);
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

    if (keepSettingsFile) {
        SayNotSaved("the file could not be read at the start and is left as it was");
        return;
    }
    // A position that the record holds exactly leaves the rest of the file as it was, byte
    // for byte, as a copy without the extension would; only an extension of ours already
    // there is written again, so that it goes on agreeing with the record.
    const SettingsFileBytes whole = Join(EncodeSettings(settings), EncodePositionExtension(at));
    const std::span<const std::uint8_t> bytes(whole.data(), positionExtended || !FitsTheRecord(at)
                                                                ? kSettingsFileSize
                                                                : kSettingsRecordSize);
    if (UsesFileBeside()) {
        BinaryFile file(BesidePath(), BinaryFile::Missing::Create);
        if (!file.Put(bytes))
            SayNotSaved(file.Problem());
        return;
    }
    const OwnFolder folder = platform::UserConfigFolder(kUserFolder, OwnFolder::Make::Yes);
    BinaryFile file(folder, kFileName);
    if (!file.Put(bytes))
        SayNotSaved(file.Problem());
}

}  // namespace tokibako
