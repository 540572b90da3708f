// The about page: the icon, the program's name and version and the credits, centred.
#include "info/form2.h"
#include "platform/app.h"
#include "platform/datetime.h"

namespace tokibako {

namespace {
constexpr const char* kLongName = "TokibakoDesk";
constexpr const char* kCredits = "Thanks: all users!";
constexpr const char* kMaker = "(C) Tokibako team";
}  // namespace

std::string VersionLine(int major, int minor)
{
    return "Ver " + platform::Decimal(major) + "." + platform::Decimal(minor);
}

void Form2::DrawAboutPage()
{
    surface().PaintPicture(icon, 615, 0);
    PrintCentred(390, kLongName);
    PrintCentred(570, VersionLine(platform::VersionMajor(), platform::VersionMinor()));
    PrintCentred(750, kCredits);
    PrintCentred(930, kMaker);
}

// Every line shares one centre, 60 twips left of the middle of the outer width.
void Form2::PrintCentred(float y, const std::string& text)
{
    platform::Surface& s = surface();
    s.SetCurrentY(y);
    const float x = float(double(Width()) / 2 - double(s.TextWidth(text)) / 2 - 60);
    s.SetCurrentX(x);
    s.Print(text);
}

}  // namespace tokibako
