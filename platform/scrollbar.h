// A horizontal scroll bar inside a window's client area; position and size in twips.
#pragma once
#include <functional>
#include <memory>

namespace platform {

class Window;

class HScrollBar {
public:
    HScrollBar(Window& parent, float left, float top, float width, float height);
    ~HScrollBar();
    HScrollBar(const HScrollBar&) = delete;
    HScrollBar& operator=(const HScrollBar&) = delete;

    int Min() const;
    int Max() const;
    void SetMin(int min);
    void SetMax(int max);
    void SetSmallChange(int change);  // an arrow click
    void SetLargeChange(int change);  // a click in the trough

    int Value() const;
    // A value outside Min to Max is taken as the nearer end of the range.
    void SetValue(int value);

    // Called after the value changed, by the user or by code; not while the thumb is
    // dragged (once when it is released), and not when code sets the value it already has.
    std::function<void()> onChange;

    struct Impl;
    Impl& impl() { return *m_impl; }

private:
    std::unique_ptr<Impl> m_impl;
};

}  // namespace platform
