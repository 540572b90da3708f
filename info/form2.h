// The info window that hangs under the clock window.
#pragma once
#include "platform/window.h"

namespace tokibako {

class Form1;

class Form2 : public platform::Window {
public:
    explicit Form2(Form1& clock);
    void Form_Load();

private:
    Form1& m_clock;
};

}  // namespace tokibako
