// The launcher: the companion program and the desktop's paint program, text editor and
// calculator.
#include "clock/form1.h"
#include "platform/app.h"
#include "platform/launcher.h"
#include "platform/msgbox.h"
#include "platform/types.h"

namespace tokibako {

namespace {
// The desktop has no fixed place for these, so each is the first of the usual ones
// that is installed.
const std::vector<std::string> kPaintPrograms = {"kolourpaint", "pinta", "mtpaint", "gimp"};
const std::vector<std::string> kTextEditors = {"gnome-text-editor", "gedit", "kate", "mousepad", "xed"};
const std::vector<std::string> kCalculators = {"gnome-calculator", "kcalc", "galculator", "qalculate-gtk"};

constexpr const char* kLauncherTitle = "簡易 ﾗﾝﾁｬ";
}  // namespace

// The companion sits next to this program's file, wherever the current directory is.
void Form1::menuMin_Click()
{
    const std::string path = platform::ProgramFolder() + "/@kei";
    const platform::StartResult result = platform::StartProgram(path);
    if (result != platform::StartResult::Started)
        ReportNotStarted(result, "次のファイルを探しました:\n" + path);
}

void Form1::menuPaint_Click()
{
    StartFirstOnPath(kPaintPrograms);
}

void Form1::menuMemo_Click()
{
    StartFirstOnPath(kTextEditors);
}

void Form1::menuCalc_Click()
{
    StartFirstOnPath(kCalculators);
}

// The first of the programs found that starts: one that cannot (a script whose
// interpreter is gone, say) gives way to the next.
void Form1::StartFirstOnPath(const std::vector<std::string>& names)
{
    platform::StartResult result = platform::StartResult::NotStartable;
    for (const std::string& path : platform::FindOnPath(names)) {
        result = platform::StartProgram(path);
        if (result == platform::StartResult::Started)
            return;
        // A limit of the system stops every other one as well.
        if (result != platform::StartResult::NotStartable)
            break;
    }
    std::string lookedFor = "PATH の中で次のプログラムを探しました:";
    for (const std::string& name : names)
        lookedFor += "\n" + name;
    ReportNotStarted(result, lookedFor);
}

// The user learns what to install, or which limit of the system stood in the way; the
// clock runs on once the box is closed.
void Form1::ReportNotStarted(platform::StartResult result, const std::string& lookedFor)
{
    std::string why = lookedFor;
    switch (result) {
    case platform::StartResult::TooManyProcesses: why = "プロセスの数が上限に達しています。"; break;
    case platform::StartResult::TooManyFiles: why = "開いているファイルの数が上限に達しています。"; break;
    case platform::StartResult::OutOfMemory: why = "メモリが足りません。"; break;
    default: break;
    }
    platform::MsgBox("プログラムを起動できませんでした。\n\n" + why, kLauncherTitle, platform::kMsgBoxExclamation);
}

}  // namespace tokibako
