// Placeholder until the settings file, dragging, the buttons and the creature's commands land.
#include "clock/form1.h"

namespace tokibako {

void Form1::LoadSettings() {}
void Form1::SaveSettings() {}
void Form1::PaintButtonFaces() {}
void Form1::PaintFace(platform::PictureBox&, int) {}
void Form1::BeginDrag(float, float) {}
void Form1::DragWindow(float, float) {}
void Form1::Picture3_MouseDown(int) {}
void Form1::Picture3_MouseUp(int) {}
void Form1::Picture5_MouseDown(int) {}
void Form1::Picture5_MouseUp(int) {}
void Form1::menuCcchiLove_Click() {}
void Form1::menuCcchiFood_Click() {}
void Form1::menuCcchiVis_Click() {}
void Wait(std::int32_t) {}

}  // namespace tokibako
