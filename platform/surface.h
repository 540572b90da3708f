// A drawing surface with a persistent image: what is drawn stays until cleared.
// All positions are twips from the top-left corner of the surface.
#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "platform/types.h"

namespace platform {

class Picture;

class Surface {
public:
    Surface(int widthPixels, int heightPixels, Colour backColour);
    ~Surface();
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    // Erases to the back colour and puts the pen at (0, 0).
    void Cls();

    float CurrentX() const;
    float CurrentY() const;
    void SetCurrentX(float x);
    void SetCurrentY(float y);

    Colour ForeColor() const;
    void SetForeColor(Colour colour);
    Colour BackColor() const;

    const std::string& FontName() const;
    float FontSize() const;
    bool FontBold() const;
    bool FontItalic() const;
    void SetFontName(std::string_view name);
    void SetFontSize(float points);
    void SetFontBold(bool bold);
    void SetFontItalic(bool italic);

    int DrawWidth() const;
    void SetDrawWidth(int pixels);

    // Draws the text at the pen without background; CR LF starts a new line.
    // Afterwards the pen stands at x = 0, one line below.
    void Print(const std::string& text);
    // A line from the pen to (x, y) in the fore colour; the pen moves there.
    void Line(float x, float y);
    // A rectangle from (x, y) to (x + width, y + height), outlined and filled in one colour;
    // its far edges are not part of it, so a box of no width or height draws nothing.
    void FilledBox(float x, float y, float width, float height, Colour colour);
    // The whole picture at its natural size with its top-left corner at (x, y).
    void PaintPicture(const Picture& picture, float x, float y);
    // Copies a rectangle of a picture unchanged (SRCCOPY) onto a rectangle of this surface.
    void PaintPicture(const Picture& picture, float x, float y, float width, float height,
                      float sourceX, float sourceY, float sourceWidth, float sourceHeight);

    float TextWidth(const std::string& text) const;
    float TextHeight(const std::string& text) const;

    float ScaleWidth() const;   // twips
    float ScaleHeight() const;  // twips

    // The colour of one pixel of the image (pixel coordinates), for whoever reads it back.
    Colour PixelAt(int x, int y) const;

    struct Impl;
    Impl& impl() { return *m_impl; }

private:
    std::unique_ptr<Impl> m_impl;
};

}  // namespace platform
