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
    if (!platform::StartProgram(path))
        ReportNotStarted("次のファイルを探しました:\n" + path);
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

void Form1::StartFirstOnPath(const std::vector<std::string>& names)
{
    if (platform::StartProgram(platform::FindOnPath(names)))
        return;
    std::string lookedFor = "PATH の中で次のプログラムを探しました:";
    for (const std::string& name : names)
        lookedFor += "\n" + name;
    ReportNotStarted(lookedFor);
}

// The user learns what to install; the clock runs on once the box is closed.
void Form1::ReportNotStarted(const std::string& lookedFor)
{
    platform::MsgBox("プログラムを起動できませんでした。\n\n" + lookedFor, kLauncherTitle,
                     platform::kMsgBoxExclamation);
}

}  // namespace tokibako
