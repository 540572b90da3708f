// Dragging the clock window by its face; the info window hangs on under it (or above).
#include "clock/form1.h"
#include "info/form2.h"

namespace tokibako {

void Form1::BeginDrag(float x, float y)
{
    dragging = -1;
    dragAnchorX = x;
    dragAnchorY = y;
}

// After each move the mouse stands at the anchor again, so every event moves the
// window by the mouse's displacement since the one before.
void Form1::DragWindow(float x, float y)
{
    if (!dragging)
        return;
    Move((x - dragAnchorX) + Left(), (y - dragAnchorY) + Top());
    // Hidden or not yet shown, the info window follows, so that it appears in place.
    form2().HangFromClock();
}

// The clock window stands somewhere new: where the window manager has put it at the
// start, where it keeps it inside the work area during a drag, or on its way through a
// drag. The info window goes on hanging from where it really stands.
void Form1::OnMovedByDesktop()
{
    if (Form2Loaded())
        form2().HangFromClock();
}

}  // namespace tokibako
