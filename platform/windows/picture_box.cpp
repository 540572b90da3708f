// The picture box: a control inside a window's client area that shows its own surface
// and reports its own mouse buttons.
#include "platform/picture.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWidget>

#include "platform/draw/surface_impl.h"
#include "platform/draw/units_impl.h"
#include "platform/window.h"
#include "platform/windows/accessible.h"
#include "platform/windows/window_impl.h"

namespace platform {
namespace {
// A picture box: shows its surface and reports its own mouse buttons.
class PictureBoxWidget : public QWidget {
public:
    PictureBoxWidget(QWidget* parent, PictureBox& box, Surface& surface)
        : QWidget(parent), m_box(box), m_surface(surface)
    {
        // The image covers the whole widget, both being sized from the same Px values, so the
        // toolkit need not erase the background before each paint.
        setAttribute(Qt::WA_OpaquePaintEvent);
        // update() only schedules a paint, so a run of drawing calls can end in a single repaint.
        m_surface.impl().onChanged = [this] { update(); };
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.drawImage(0, 0, m_surface.impl().Rasterise());
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        // Positions arrive in logical pixels from the box's own corner and leave in twips: at 15
        // to a pixel, (10, 4) is reported as (150, 60).
        if (m_box.onMouseDown)
            m_box.onMouseDown(ButtonCode(e->button()), ShiftState(e->modifiers()),
                              float(e->position().x() * kTwipsPerPixel), float(e->position().y() * kTwipsPerPixel));
    }
    // The toolkit sends the second press of a double click as this event; unforwarded, that press
    // would be lost and its release reported alone.
    void mouseDoubleClickEvent(QMouseEvent* e) override { mousePressEvent(e); }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        if (m_box.onMouseUp)
            m_box.onMouseUp(ButtonCode(e->button()), ShiftState(e->modifiers()),
                            float(e->position().x() * kTwipsPerPixel), float(e->position().y() * kTwipsPerPixel));
    }

private:
    PictureBox& m_box;
    Surface& m_surface;
};
}  // namespace

struct PictureBox::Impl {
    const Picture* picture = nullptr;
    std::unique_ptr<Surface> surface;
    QWidget* widget = nullptr;  // owned by the window's client area
};

PictureBox::PictureBox(Window& parent, float left, float top, float width, float height,
                       Colour backColour, bool visible)
    : m_impl(std::make_unique<Impl>())
{
    // The surface comes first because the widget keeps a reference to it and hooks its onChanged.
    m_impl->surface = std::make_unique<Surface>(Px(width), Px(height), backColour);
    QWidget* client = parent.impl().client;
    auto* widget = new PictureBoxWidget(client, *this, *m_impl->surface);
    widget->setGeometry(Px(left), Px(top), Px(width), Px(height));
    widget->setVisible(visible);
    m_impl->widget = widget;
}

PictureBox::~PictureBox()
{
    // The widget goes while the surface it refers to still exists; deleting it also detaches it
    // from the client area, which then won't delete it again.
    delete m_impl->widget;
}

const Picture* PictureBox::picture() const { return m_impl->picture; }
// Keeps just the pointer for picture() to return: nothing is drawn, and the caller must keep the
// picture alive while it is used.
void PictureBox::SetPicture(const Picture* picture) { m_impl->picture = picture; }
Surface& PictureBox::surface() { return *m_impl->surface; }

void PictureBox::SetAccessibleName(const std::string& name)
{
    // Activating the button acts as a full left click without modifiers; the handlers are looked
    // up at that moment, so ones set later count too.
    accessible::DescribeButton(*m_impl->widget, name, [this] {
        // At the middle of the box, in twips.
        const float x = m_impl->surface->ScaleWidth() / 2, y = m_impl->surface->ScaleHeight() / 2;
        if (onMouseDown)
            onMouseDown(kLeftButton, 0, x, y);
        if (onMouseUp)
            onMouseUp(kLeftButton, 0, x, y);
    });
}

}  // namespace platform
