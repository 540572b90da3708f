// Placeholder until the info window lands: it is created, placed and kept hidden.
#include "clock/form1.h"
#include "info/form2.h"

namespace tokibako {

namespace {
platform::WindowDesign InfoDesign()
{
    platform::WindowDesign d;
    d.clientWidth = 1770;
    d.clientHeight = 1365;
    return d;
}
}  // namespace

Form2::Form2(Form1& clock) : platform::Window(InfoDesign()), m_clock(clock) {}

void Form2::Form_Load()
{
    Move(m_clock.Left(), m_clock.Top() + m_clock.Height());
}

Form2& Form1::form2()
{
    if (!m_form2) {
        m_form2 = std::make_unique<Form2>(*this);
        m_form2->Form_Load();
    }
    return *m_form2;
}

}  // namespace tokibako
