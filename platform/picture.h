// Pictures (bitmaps and icons) and the picture-box control that shows one.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/surface.h"
#include "platform/types.h"

namespace platform {

class Window;

// A bitmap given as rows of characters, one character a pixel; the palette names the
// colour of each character, and a character not in it is a transparent pixel.
class Picture {
public:
    Picture(const std::vector<std::string>& rows, const std::vector<std::pair<char, Colour>>& palette);
    // An icon's picture drawn for other sizes too, each as rows in the same palette: a
    // notification area that shows icons at a size of its own choosing gets the drawing
    // made for that size. The picture itself is the first rows.
    Picture(const std::vector<std::string>& rows, const std::vector<std::pair<char, Colour>>& palette,
            const std::vector<std::vector<std::string>>& otherSizes);
    ~Picture();
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;

    int WidthPixels() const;
    int HeightPixels() const;
    bool TransparentAt(int x, int y) const;
    Colour PixelAt(int x, int y) const;

    // The native icon handle of this picture, as hIcon carries it.
    std::uint32_t Handle() const;

    struct Impl;
    const Impl& impl() const { return *m_impl; }

private:
    std::unique_ptr<Impl> m_impl;
};

// The picture whose icon handle is given, or null.
const Picture* PictureFromHandle(std::uint32_t handle);

// A borderless picture box inside a window's client area; position and size in twips.
class PictureBox {
public:
    PictureBox(Window& parent, float left, float top, float width, float height,
               Colour backColour, bool visible);
    ~PictureBox();
    PictureBox(const PictureBox&) = delete;
    PictureBox& operator=(const PictureBox&) = delete;

    // The picture it holds (its Picture property); null when none.
    const Picture* picture() const;
    void SetPicture(const Picture* picture);

    Surface& surface();
    // Named, the box is a button to screen readers, which press it as a left click does.
    void SetAccessibleName(const std::string& name);

    std::function<void(int button, int shift, float x, float y)> onMouseDown;
    std::function<void(int button, int shift, float x, float y)> onMouseUp;

    struct Impl;
    Impl& impl() { return *m_impl; }

private:
    std::unique_ptr<Impl> m_impl;
};

}  // namespace platform
