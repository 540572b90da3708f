// The clock window: the program's start window, its face, its menu and its icon.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "clock/settings_record.h"
#include "platform/datetime.h"
#include "platform/launcher.h"
#include "platform/menu.h"
#include "platform/picture.h"
#include "platform/shell32.h"
#include "platform/timer.h"
#include "platform/window.h"

namespace tokibako {

class Form2;

// End points of the hands: two ellipses walked in 6-degree steps, index 0 at the top.
struct DialTables {
    std::array<std::int16_t, 61> outerX{}, outerY{}, innerX{}, innerY{};
};
DialTables MakeDialTables(float clientWidth, float clientHeight);
// The table index of the hour hand: one step every ten minutes.
int HourHandIndex(int hour, int minute);

// The readout texts for one reading of the clock.
std::string TimeLine(int hour, int minute, int second, bool twelveHour);
const std::string& DateLine(int year, int month, int day);
std::string UptimeLine(std::uint32_t milliseconds);

// Waits at least the given milliseconds of the tick count while events go on running.
void Wait(std::int32_t milliseconds);

// Milliseconds from a reading of the clock until what it shows next changes: the next
// second, local midnight, and the uptime's next second (or its wrap to zero).
std::int64_t MsToNextSecond(const platform::DateTime& t);
std::int64_t MsToMidnight(const platform::DateTime& t);
std::int64_t MsToNextUptimeSecond(std::uint32_t milliseconds);

// What one tick drew from the clock: the readings its readouts and hands were made from.
struct FaceReadings {
    std::optional<platform::DateTime> time, date, hands;
    std::optional<float> beat;  // seconds since midnight on Japan's clock
    std::optional<std::uint32_t> uptime;
};

// The clock window (the design's Form1), the program's start window.
class Form1 : public platform::Window {
public:
    Form1();
    ~Form1() override;

    // Events.
    void Form_Load();
    void Form_Unload();
    void Timer1_Timer();
    void Timer1_Skipped(std::int64_t count);
    void OnMouseDown(int button, int shift, float x, float y) override;
    void OnMouseMove(int button, int shift, float x, float y) override;
    void OnMouseUp(int button, int shift, float x, float y) override;
    void OnDblClick() override;
    void OnMenuKey() override;
    void OnMovedByDesktop() override;
    void OnEndRequested() override;

    // Public operations: MakeTopmost and MakeNotTopmost without their result.
    void TopFrm(platform::Window& window);
    void NoTopFrm(platform::Window& window);
    // The info window, created (loaded, hidden) on first reference.
    Form2& form2();
    bool Form2Loaded() const { return m_form2 != nullptr; }

    // The menu: its check marks are the program's switches.
    platform::MenuItem menuTray{"ﾒﾆｭｰ"};  // the program's one menu, popped up from the face and the icon
    platform::MenuItem menu1{"表示"};  // the display submenu
    platform::MenuItem menuTime{"時刻"};
    platform::MenuItem menuTimeAMPM{"12時間表記"};
    platform::MenuItem menuTime24{"24時間表記"};
    platform::MenuItem bar1{"-"};
    platform::MenuItem menuTimeInVis{"表示しない"};  // hides the time line
    platform::MenuItem bar7{"-"};
    platform::MenuItem menuAnalogue{"ｱﾅﾛｸﾞ時計"};
    platform::MenuItem menuDate{"日付"};
    platform::MenuItem menuWebTime{".beat"};  // the Internet-time line
    platform::MenuItem menuWinTime{"稼動時間"};  // the uptime line
    platform::MenuItem bar2{"-"};
    platform::MenuItem menuTop{"常に手前に表示"};
    platform::MenuItem bar6{"-"};
    platform::MenuItem menuMinimize{"全ｳｲﾝﾄﾞｳ最小化"};
    platform::MenuItem menu2{"謎の装飾"};  // the decoration submenu
    platform::MenuItem menuBack{"謎の背景"};  // the title "Tokibako!!" under both windows' text; no picture
    platform::MenuItem menuCcchi{"謎の生物"};  // the creature's submenu
    platform::MenuItem menuCcchiLove{"なでる"};
    platform::MenuItem menuCcchiFood{"食事"};
    platform::MenuItem bar3{"-"};
    platform::MenuItem menuCcchiVis{"表示する"};  // shows the creature
    platform::MenuItem menu3{"簡易 ﾗﾝﾁｬ"};  // the launcher submenu
    platform::MenuItem menuMin{"@kei"};  // starts @kei, the mini window; nothing is minimised
    platform::MenuItem menuPaint{"ﾍﾟｲﾝﾄ"};
    platform::MenuItem menuMemo{"ﾒﾓ帳"};
    platform::MenuItem menuCalc{"電卓"};
    platform::MenuItem bar4{"-"};
    platform::MenuItem menuMemory{"情報ｳｲﾝﾄﾞｳ"};  // shows the info window, of which memory is one page
    platform::MenuItem bar5{"-"};
    platform::MenuItem menuEnd{"終了"};

    // The pictures the picture boxes hold.
    const platform::Picture normalFace;  // tray icon while shown
    const platform::Picture hiddenFace;  // tray icon while hidden
    const platform::Picture faceStrip;   // the four corner-button faces
    const platform::Picture icon;        // the program's icon, which the desktop shows for the window

    // Controls.
    platform::PictureBox Picture1;  // holds normalFace
    platform::PictureBox Picture2;  // holds hiddenFace
    platform::PictureBox Picture3;  // close button, top right
    platform::PictureBox Picture4;  // holds faceStrip
    platform::PictureBox Picture5;  // info-window button, bottom right
    platform::Timer Timer1;  // the face's tick, on every tenth of a second that changes it

    // The face.
    std::int64_t MsUntilTheFaceChanges() const;
    FaceReadings drawn;  // by the last tick
    void DrawBackground();
    void DrawTime();
    void DrawDate();
    void DrawBeat();
    void DrawUptime();
    void BuildDialTables();
    void DrawHands();
    DialTables dialTables;

    // The creature.
    std::uint8_t CreatureDirection();
    void DrawCreature(std::uint8_t direction);
    void StepCreature(std::uint8_t direction);
    void menuCcchiLove_Click();
    void menuCcchiFood_Click();
    void menuCcchiVis_Click();
    std::int16_t creatureX = 0;
    std::int16_t creatureY = 0;

    // The notification-area icon and the always-on-top primitives.
    void AddTrayIcon();
    void RemoveTrayIcon();
    void SetTrayTip(const std::string& text);
    void ToggleVisibility();
    std::int32_t MakeTopmost(platform::Window& window);
    std::int32_t MakeNotTopmost(platform::Window& window);
    platform::NOTIFYICONDATA trayRecord{};

    // Dragging and the corner buttons.
    void PaintButtonFaces();
    void PaintFace(platform::PictureBox& button, int face);
    void BeginDrag(float x, float y);
    void DragWindow(float x, float y);
    void Picture3_MouseDown(int button);
    void Picture3_MouseUp(int button);
    void Picture5_MouseDown(int button);
    void Picture5_MouseUp(int button);
    std::int16_t dragging = 0;  // true -1, false 0
    float dragAnchorX = 0;
    float dragAnchorY = 0;

    // Menu commands.
    void WireMenuCommands();
    void FlipCheck(platform::MenuItem& item);
    void menuTimeAMPM_Click();
    void menuTime24_Click();
    void menuTop_Click();
    void menuMinimize_Click();
    void menuMemory_Click();
    void menuMin_Click();
    void menuPaint_Click();
    void menuMemo_Click();
    void menuCalc_Click();
    void menuEnd_Click();
    void StartFirstOnPath(const std::vector<std::string>& names);
    void ReportNotStarted(platform::StartResult result, const std::string& lookedFor);

    // Settings.
    void LoadSettings();
    void SaveSettings();
    SettingsRecord settings{};
    // The file held something that could not be read: it is left as it is at exit.
    bool keepSettingsFile = false;
    // The file holds the exact position after the record: it is kept agreeing at exit.
    bool positionExtended = false;

private:
    void BuildMenuTree();
    std::unique_ptr<Form2> m_form2;
};

}  // namespace tokibako
