#include "beat/form1.h"
#include "platform/app.h"

int main(int argc, char** argv)
{
    const platform::ProgramIdentity identity{"@kei", 1, 0, "Shows the Internet time in its caption."};
    return platform::Run(argc, argv, identity, [] {
        // The window lives as long as the program; closing it ends the program.
        auto* form = new kei::Form1;
        platform::SetStartWindow(form);
        form->Show();
        form->Timer1.SetEnabled(true);
    });
}
