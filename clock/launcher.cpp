// The launcher: the companion program and the desktop's paint program, text editor and
// calculator.
#include "clock/form1.h"
#include "platform/app.h"
#include "platform/launcher.h"

namespace tokibako {

namespace {
// The desktop has no fixed place for these, so each is the first of the usual ones
// that is installed.
const std::vector<std::string> kPaintPrograms = {"kolourpaint", "pinta", "mtpaint", "gimp"};
const std::vector<std::string> kTextEditors = {"gnome-text-editor", "gedit", "kate", "mousepad", "xed"};
const std::vector<std::string> kCalculators = {"gnome-calculator", "kcalc", "galculator", "qalculate-gtk"};
}  // namespace

// The companion sits next to this program's file, wherever the current directory is.
void Form1::menuMin_Click()
{
    platform::StartProgram(platform::ProgramFolder() + "/@kei");
}

void Form1::menuPaint_Click()
{
    platform::StartProgram(platform::FindOnPath(kPaintPrograms));
}

void Form1::menuMemo_Click()
{
    platform::StartProgram(platform::FindOnPath(kTextEditors));
}

void Form1::menuCalc_Click()
{
    platform::StartProgram(platform::FindOnPath(kCalculators));
}

}  // namespace tokibako
