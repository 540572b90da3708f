#include "clock/form1.h"
#include "platform/app.h"

int main(int argc, char** argv)
{
    const platform::ProgramIdentity identity{"tokibako", TOKIBAKO_VERSION_MAJOR, TOKIBAKO_VERSION_MINOR,
                                             "A tiny Japanese desktop clock."};
    return platform::Run(argc, argv, identity, [] {
        // The clock window lives as long as the program; the program ends from its unload.
        auto* form = new tokibako::Form1;
        platform::SetStartWindow(form);
        form->Form_Load();
        form->Show();
        form->Timer1.SetEnabled(true);
    });
}
