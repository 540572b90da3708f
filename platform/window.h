// Top-level windows. Geometry is in twips (32-bit floats): outer left, top, width
// and height in screen coordinates, client width and height of the drawing surface.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "platform/screens.h"
#include "platform/surface.h"
#include "platform/types.h"

namespace platform {

// How a window looks; fixed when it is created.
struct WindowDesign {
    float clientWidth = 0;    // twips
    float clientHeight = 0;   // twips
    bool titleBar = false;    // a small tool-window frame of our own: caption and close box only
    bool persistentImage = true;
    bool centred = false;     // start centred on the screen instead of at (left, top)
    bool everyWorkspace = false;  // shown on every workspace of the desktop
    float left = 0, top = 0;  // twips
    std::string caption;
    // The design's name of the window (Form1, Form2): the role by which a window manager's
    // rules tell the windows of one program apart (sway's for_window, for one).
    std::string name;
    // What a screen reader calls the window; none: its caption.
    std::string accessibleName;
};

class Window {
public:
    explicit Window(const WindowDesign& design);
    virtual ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    float Left() const;
    float Top() const;
    float Width() const;   // outer
    float Height() const;  // outer
    float ScaleWidth() const;   // client
    float ScaleHeight() const;  // client
    void Move(float left, float top);
    void SetHeight(float outerHeight);
    // Where the window may stand until the window manager has answered its last moves:
    // the box around where it last stood and where it was sent, in twips. With every move
    // answered, Left, Top, Width and Height.
    ScreenArea Footprint() const;
    // Asks the window system where the window stands now, ahead of any news of it still
    // on its way; Left and Top then read that.
    void Locate();

    bool Visible() const;
    void SetVisible(bool visible);
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }

    const std::string& Caption() const;
    void SetCaption(const std::string& caption);
    void SetFocus();
    void SetIcon(const class Picture& icon);

    // The native handle that the operating-system functions take.
    std::uint32_t hWnd() const;

    Surface& surface();
    const Surface& surface() const;

    // Events; positions in twips of the client area.
    virtual void OnMouseDown(int button, int shift, float x, float y);
    virtual void OnMouseMove(int button, int shift, float x, float y);
    virtual void OnMouseUp(int button, int shift, float x, float y);
    virtual void OnDblClick();
    // The window system tells of the window standing somewhere new: on its way to where
    // the program sent it, or where the window manager put it of its own accord.
    virtual void OnMovedByDesktop();
    // The desktop or a signal asks the program to end.
    virtual void OnEndRequested();
    // The window manager asks to close the window (its close box, Alt+F4); unless the
    // window answers it otherwise, that asks the program to end.
    virtual void OnCloseRequested();
    // The keyboard asks for the window's menu (the Menu key, Shift+F10). A menu popped up
    // meanwhile opens at the window's client area, not at the pointer.
    virtual void OnMenuKey();

    struct Impl;
    Impl& impl() { return *m_impl; }

private:
    std::unique_ptr<Impl> m_impl;
};

// The window whose handle is given, or null.
Window* WindowFromHandle(std::uint32_t hWnd);

}  // namespace platform
