// The two corner buttons: close at the top right, the info window at the bottom right.
#include "clock/form1.h"

namespace tokibako {

namespace {
constexpr float kFaceSize = 120;  // twips: 8 pixels
enum Face { kCloseRaised = 0, kClosePressed = 1, kInfoRaised = 2, kInfoPressed = 3 };
}  // namespace

void Form1::PaintButtonFaces()
{
    PaintFace(Picture3, kCloseRaised);
    PaintFace(Picture5, kInfoRaised);
}

// Copies one face of the strip, pixel for pixel, onto the button's persistent image.
void Form1::PaintFace(platform::PictureBox& button, int face)
{
    button.surface().PaintPicture(*Picture4.picture(), 0, 0, kFaceSize, kFaceSize,
                                  float(face) * kFaceSize, 0, kFaceSize, kFaceSize);
}

void Form1::Picture3_MouseDown(int button)
{
    if (button == platform::kLeftButton)
        PaintFace(Picture3, kClosePressed);
}

// The program ends, so the pressed face is left as it is.
void Form1::Picture3_MouseUp(int button)
{
    if (button == platform::kLeftButton)
        Form_Unload();
}

void Form1::Picture5_MouseDown(int button)
{
    if (button == platform::kLeftButton)
        PaintFace(Picture5, kInfoPressed);
}

void Form1::Picture5_MouseUp(int button)
{
    if (button != platform::kLeftButton)
        return;
    PaintFace(Picture5, kInfoRaised);
    menuMemory_Click();
}

}  // namespace tokibako
