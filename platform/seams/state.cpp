// The seams' own state: what tests set, and what the layer reads of it.
#include "platform/seams/seams.h"

#include <utility>

namespace platform::seams {
namespace {
// Apart from textWithToolkit and wallClockOffset, a member is part of an override or of a capture.
// An override is an optional or a function, and empty means that no test has set one. A capture is
// a flag with a list or a count beside it, and its setter resets that list or count whether it
// switches the flag on or off.
struct State {
    std::optional<DateTime> now;
    std::optional<std::int64_t> instant;
    bool textWithToolkit = false;
    std::int64_t wallClockOffset = 0;
    // Waits for the next ArmingWallTimer, which moves it into wallClockOffset and leaves this
    // empty.
    std::optional<std::int64_t> wallClockOffsetAtArming;
    bool wallTimerMarksRecorded = false;
    std::vector<std::int64_t> wallTimerMarks;
    std::function<std::uint32_t()> tickCount;
    std::function<float()> random;
    std::optional<std::string> programFolder;
    // Has three states: not set, set to true and set to false. A reader must test for a value
    // before it looks at the bool.
    std::optional<bool> prevInstance;
    bool endCaptured = false;
    int endCount = 0;
    bool messageBoxesCaptured = false;
    std::vector<MessageBoxShown> messageBoxes;
    bool popupMenusCaptured = false;
    std::vector<std::string> popupMenus;
    std::function<std::vector<std::string>()> popupMenuChooser;
    std::optional<platform::MEMORYSTATUS> memoryStatus;
    bool windowPosRecorded = false;
    std::vector<WindowPosCall> windowPosCalls;
    bool notifyIconRecorded = false;
    std::vector<NotifyIconCall> notifyIconCalls;
    std::optional<TrayHost> trayHost;
    bool programStartsCaptured = false;
    std::vector<std::string> programStarts;
    bool minimizeAllCaptured = false;
    int minimizeAllCount = 0;
    std::optional<std::vector<ScreenRect>> screens;
    std::optional<std::vector<ScreenRect>> workAreas;
    bool callOrderRecorded = false;
    std::vector<std::string> callOrder;
};
// The one State is built on the first call, so a setter called while other statics are still being
// initialised finds it ready. The references that the accessors return all point into this object.
State& state()
{
    static State s;
    return s;
}
}  // namespace

void SetNow(std::optional<DateTime> now) { state().now = now; }
void SetInstant(std::optional<std::int64_t> msSinceEpoch) { state().instant = msSinceEpoch; }
void DrawTextWithToolkit(bool on) { state().textWithToolkit = on; }
// Switching on twice is a way to start with an empty list. Marks have to be read before recording
// is switched off, as that drops them too.
void RecordWallTimerMarks(bool on) { state().wallTimerMarksRecorded = on; state().wallTimerMarks.clear(); }
// The live list, not a copy: marks noted later show up through the same reference, and the caller
// may empty it without switching recording off.
std::vector<std::int64_t>& WallTimerMarks() { return state().wallTimerMarks; }
void SetTickCount(std::function<std::uint32_t()> source) { state().tickCount = std::move(source); }
void SetRandom(std::function<float()> source) { state().random = std::move(source); }
void SetProgramFolder(std::optional<std::string> folder) { state().programFolder = std::move(folder); }
void SetPrevInstance(std::optional<bool> running) { state().prevInstance = running; }
// Either switch sets the count back to 0, so EndCount has to be read before capture is switched
// off.
void CaptureEnd(bool on) { state().endCaptured = on; state().endCount = 0; }
int EndCount() { return state().endCount; }
void CaptureMessageBoxes(bool on) { state().messageBoxesCaptured = on; state().messageBoxes.clear(); }
std::vector<MessageBoxShown>& MessageBoxes() { return state().messageBoxes; }
void CapturePopupMenus(bool on)
{
    // The chooser goes together with the captured menus, so SetPopupMenuChooser has to be called
    // after CapturePopupMenus(true); a chooser set before it is lost.
    state().popupMenusCaptured = on;
    state().popupMenus.clear();
    state().popupMenuChooser = nullptr;
}
void SetPopupMenuChooser(std::function<std::vector<std::string>()> chooser)
{
    state().popupMenuChooser = std::move(chooser);
}
std::vector<std::string>& PopupMenus() { return state().popupMenus; }
void SetMemoryStatus(std::optional<platform::MEMORYSTATUS> status) { state().memoryStatus = status; }
void RecordWindowPos(bool on) { state().windowPosRecorded = on; state().windowPosCalls.clear(); }
std::vector<WindowPosCall>& WindowPosCalls() { return state().windowPosCalls; }
void RecordNotifyIcon(bool on) { state().notifyIconRecorded = on; state().notifyIconCalls.clear(); }
std::vector<NotifyIconCall>& NotifyIconCalls() { return state().notifyIconCalls; }
void SetTrayHost(std::optional<TrayHost> host) { state().trayHost = host; }
void CaptureProgramStarts(bool on) { state().programStartsCaptured = on; state().programStarts.clear(); }
std::vector<std::string>& ProgramStarts() { return state().programStarts; }
void CaptureMinimizeAll(bool on) { state().minimizeAllCaptured = on; state().minimizeAllCount = 0; }
int MinimizeAllCount() { return state().minimizeAllCount; }
// No value and an empty list differ: the first withdraws the override, the second is an override
// with no screens in it.
void SetScreens(std::optional<std::vector<ScreenRect>> screens) { state().screens = std::move(screens); }
void SetWorkAreas(std::optional<std::vector<ScreenRect>> areas) { state().workAreas = std::move(areas); }
void RecordCallOrder(bool on) { state().callOrderRecorded = on; state().callOrder.clear(); }
std::vector<std::string>& CallOrder() { return state().callOrder; }

namespace detail {
bool EndCaptured() { return state().endCaptured; }
// Adds one whatever endCaptured says; it is up to the caller to ask EndCaptured first.
void CountEnd() { ++state().endCount; }
const std::optional<DateTime>& Now() { return state().now; }
const std::optional<std::int64_t>& Instant() { return state().instant; }
bool TextDrawnWithToolkit() { return state().textWithToolkit; }
std::int64_t WallClockOffsetNs() { return state().wallClockOffset; }
void SetWallClockOffsetNs(std::int64_t offsetNs) { state().wallClockOffset = offsetNs; }
// Leaves the current offset alone until a wall timer is armed. A second call before that replaces
// the waiting value.
void SetWallClockAtNextArming(std::int64_t offsetNs) { state().wallClockOffsetAtArming = offsetNs; }
void ArmingWallTimer()
{
    // The exchange empties the waiting offset as it reads it, so it takes effect at one arming
    // only. With an offset of 0 and 5000 waiting, WallClockOffsetNs gives 0 before the arming and
    // 5000 after it, and a further arming changes nothing. The value replaces the old offset and
    // is not added to it. A waiting 0 counts as a value and sets the offset back to 0.
    if (const std::optional<std::int64_t> offset = std::exchange(state().wallClockOffsetAtArming, std::nullopt))
        state().wallClockOffset = *offset;
}
void NoteWallTimerMark(std::int64_t markNs)
{
    // Checked here, so callers can report each mark without asking whether a test is recording.
    if (state().wallTimerMarksRecorded)
        state().wallTimerMarks.push_back(markNs);
}
// Empty when no source is set. Calling an empty std::function throws, so the caller must test it
// first; the same goes for Random and PopupMenuChooser.
const std::function<std::uint32_t()>& TickCount() { return state().tickCount; }
const std::function<float()>& Random() { return state().random; }
const std::optional<std::string>& ProgramFolder() { return state().programFolder; }
const std::optional<bool>& PrevInstance() { return state().prevInstance; }
bool MessageBoxesCaptured() { return state().messageBoxesCaptured; }
bool PopupMenusCaptured() { return state().popupMenusCaptured; }
const std::function<std::vector<std::string>()>& PopupMenuChooser() { return state().popupMenuChooser; }
const std::optional<platform::MEMORYSTATUS>& MemoryStatus() { return state().memoryStatus; }
bool WindowPosRecorded() { return state().windowPosRecorded; }
bool NotifyIconRecorded() { return state().notifyIconRecorded; }
bool ProgramStartsCaptured() { return state().programStartsCaptured; }
const std::optional<TrayHost>& NotifyIconHostKind() { return state().trayHost; }
bool MinimizeAllCaptured() { return state().minimizeAllCaptured; }
void CountMinimizeAll() { ++state().minimizeAllCount; }
void LogCall(const std::string& call)
{
    // Different callers share this one list, which is what lets a test check the order of calls
    // between them.
    if (state().callOrderRecorded)
        state().callOrder.push_back(call);
}
const std::optional<std::vector<ScreenRect>>& Screens() { return state().screens; }
const std::optional<std::vector<ScreenRect>>& WorkAreas() { return state().workAreas; }
}  // namespace detail

}  // namespace platform::seams
