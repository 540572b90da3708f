// The clock window's info window: made on first reference, kept until the program ends.
#include "clock/form1.h"
#include "info/form2.h"

namespace tokibako {

Form1::~Form1() = default;

Form2& Form1::form2()
{
    if (!m_form2) {
        m_form2 = std::make_unique<Form2>(ClockLinks{*this, menuBack, menuMemory, [this] { menuMemory_Click(); }});
        m_form2->Form_Load();
    }
    return *m_form2;
}

}  // namespace tokibako
