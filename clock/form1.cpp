// The clock window's design, its startup and its shutdown.
#include "clock/form1.h"

#include "clock/pictures.h"
#include "info/form2.h"
#include "info/icon.h"
#include "platform/app.h"
#include "platform/datetime.h"
#include "platform/fonts.h"
#include "platform/msgbox.h"
#include "platform/types.h"
#include "platform/user32.h"

#include <cmath>

namespace tokibako {

namespace {
platform::WindowDesign ClockDesign()
{
    platform::WindowDesign d;
    d.name = "Form1";
    d.accessibleName = "TokibakoDesk";
    d.clientWidth = 1770;
    d.clientHeight = 1290;  // the startup sets the outer height, which leaves 1200
    d.everyWorkspace = true;  // a desktop clock stays in view whichever workspace is shown
    return d;
}
using platform::kBlack;
}  // namespace

Form1::Form1()
    : platform::Window(ClockDesign()),
      normalFace(pictures::NormalFaceRows(), pictures::FacePalette(),
                 {pictures::FaceForSize(pictures::NormalFaceRows(), 22),
                  pictures::FaceForSize(pictures::NormalFaceRows(), 24)}),
      hiddenFace(pictures::HiddenFaceRows(), pictures::FacePalette(),
                 {pictures::FaceForSize(pictures::HiddenFaceRows(), 22),
                  pictures::FaceForSize(pictures::HiddenFaceRows(), 24)}),
      faceStrip(pictures::ButtonStripRows(), pictures::StripPalette()),
      icon(icon::ProgramIconRows(), icon::ProgramIconPalette()),
      Picture1(*this, 0, 0, 240, 240, kBlack, false),
      Picture2(*this, 0, 0, 240, 240, kBlack, false),
      Picture3(*this, 1650, 0, 120, 120, kBlack, true),
      Picture4(*this, 0, 960, 855, 255, kBlack, false),
      Picture5(*this, 1650, 1080, 120, 120, kBlack, true),
      Timer1(100, [this] { Timer1_Timer(); })
{
    Picture1.SetPicture(&normalFace);
    Picture2.SetPicture(&hiddenFace);
    Picture4.SetPicture(&faceStrip);
    SetIcon(icon);
    Picture3.onMouseDown = [this](int button, int, float, float) { Picture3_MouseDown(button); };
    Picture3.onMouseUp = [this](int button, int, float, float) { Picture3_MouseUp(button); };
    Picture5.onMouseDown = [this](int button, int, float, float) { Picture5_MouseDown(button); };
    Picture5.onMouseUp = [this](int button, int, float, float) { Picture5_MouseUp(button); };
    // Named as the menu items that do the same.
    Picture3.SetAccessibleName("終了");
    Picture5.SetAccessibleName("情報ｳｲﾝﾄﾞｳ");
    Timer1.SetSkipped([this](std::int64_t count) { Timer1_Skipped(count); });
    Timer1.DrawsOn(*this);

    platform::Surface& s = surface();
    s.SetFontName(platform::kGothic);
    s.SetFontSize(9);
    s.SetFontBold(true);

    BuildMenuTree();
    WireMenuCommands();
}

void Form1::Form_Load()
{
    platform::Randomize();
    // Stands before the tray icon and settings are touched, so a second instance is turned away
    // without either.
    if (platform::PrevInstance()) {
        platform::MsgBox("すでに起動しています", "二重起動！", platform::kMsgBoxExclamation);
        platform::End();
    }
    menuTray.SetVisible(false);
    // Must precede BuildDialTables, which reads the client size. The 1200 left inside also puts
    // the info button, 1080 + 120, flush with the bottom edge.
    SetHeight(1295);
    PaintButtonFaces();
    AddTrayIcon();
    BuildDialTables();
    LoadSettings();
}

// The close button, the end command and the desktop's request to end meet here. The icon and
// settings are dealt with first, while the program still runs.
void Form1::Form_Unload()
{
    RemoveTrayIcon();
    SaveSettings();
    platform::End();
}

void Form1::OnEndRequested()
{
    Form_Unload();
}

void Form1::menuEnd_Click()
{
    Form_Unload();
}

// Tray notifications arrive as mouse moves whose x is the mouse message in twips.
void Form1::OnMouseMove(int, int, float x, float y)
{
    const int code = int(std::nearbyint(x)) / int(std::nearbyint(platform::TwipsPerPixelX()));
    switch (code) {
    case platform::WM_LBUTTONUP:  // a click on the icon: both windows to the front
        if (!menuTop.Checked()) {
            MakeTopmost(*this);
            MakeTopmost(form2());
            MakeNotTopmost(*this);
            MakeNotTopmost(form2());
        }
        break;
    case platform::WM_LBUTTONDBLCLK:  // a double-click on the icon
        ToggleVisibility();
        break;
    case platform::WM_RBUTTONDOWN:  // the right button on the icon
        platform::SetForegroundWindow(hWnd());
        platform::DoEvents();
        platform::PopupMenu(menuTray);
        break;
    default:
        break;
    }
    DragWindow(x, y);
}

void Form1::OnMouseDown(int button, int, float x, float y)
{
    if (button == platform::kRightButton)
        platform::PopupMenu(menuTray);
    else if (button == platform::kLeftButton)
        BeginDrag(x, y);
}

// The keyboard's way to the menu that a right click on the face opens.
void Form1::OnMenuKey()
{
    platform::PopupMenu(menuTray);
}

void Form1::OnMouseUp(int, int, float, float)
{
    // Releasing either button ends the drag, as the button is not looked at.
    dragging = 0;
}

void Form1::OnDblClick()
{
    ToggleVisibility();
}

}  // namespace tokibako
