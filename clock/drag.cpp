// Dragging the clock window by its face; the info window hangs on under it.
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
    form2().Move(Left(), Top() + Height());
}

// The window manager moved the clock window (to keep it in the work area, say): the
// info window goes on hanging under where it now stands.
void Form1::OnMovedByDesktop()
{
    if (Form2Loaded())
        form2().Move(Left(), Top() + Height());
}

}  // namespace tokibako
