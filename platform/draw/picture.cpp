#include "platform/picture.h"
#include "platform/draw/units_impl.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

#include <cmath>
#include <vector>

#include "platform/draw/picture_impl.h"
#include "platform/draw/surface_impl.h"
#include "platform/window.h"
#include "platform/windows/window_impl.h"

namespace platform {
namespace {

std::vector<const Picture*>& Registry()
{
    static std::vector<const Picture*> pictures;
    return pictures;
}

}  // namespace

QImage ImageFromRows(const std::vector<std::string>& rows, const std::vector<std::pair<char, Colour>>& palette)
{
    const int h = int(rows.size());
    const int w = h ? int(rows[0].size()) : 0;
    QImage image(std::max(1, w), std::max(1, h), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w && x < int(rows[y].size()); ++x)
            for (const auto& [ch, colour] : palette)
                if (rows[y][x] == ch)
                    image.setPixel(x, y, qRgb(RedOf(colour), GreenOf(colour), BlueOf(colour)));
    return image;
}

Picture::Picture(const std::vector<std::string>& rows, const std::vector<std::pair<char, Colour>>& palette)
    : m_impl(std::make_unique<Impl>())
{
    m_impl->image = ImageFromRows(rows, palette);
    m_impl->icon = QIcon(QPixmap::fromImage(m_impl->image));
    Registry().push_back(this);
    m_impl->handle = std::uint32_t(Registry().size()) + 0x100;
}

Picture::~Picture()
{
    Registry()[m_impl->handle - 0x101] = nullptr;
}

int Picture::WidthPixels() const { return m_impl->image.width(); }
int Picture::HeightPixels() const { return m_impl->image.height(); }
bool Picture::TransparentAt(int x, int y) const { return qAlpha(m_impl->image.pixel(x, y)) == 0; }

Colour Picture::PixelAt(int x, int y) const
{
    const QRgb p = m_impl->image.pixel(x, y);
    return RGB(qRed(p), qGreen(p), qBlue(p));
}

std::uint32_t Picture::Handle() const { return m_impl->handle; }

const Picture* PictureFromHandle(std::uint32_t handle)
{
    auto& pictures = Registry();
    return handle > 0x100 && handle - 0x101 < pictures.size() ? pictures[handle - 0x101] : nullptr;
}

namespace {
// A picture box: shows its surface and reports its own mouse buttons.
class PictureBoxWidget : public QWidget {
public:
    PictureBoxWidget(QWidget* parent, PictureBox& box, Surface& surface)
        : QWidget(parent), m_box(box), m_surface(surface)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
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
        if (m_box.onMouseDown)
            m_box.onMouseDown(ButtonCode(e->button()), ShiftState(e->modifiers()),
                              float(e->position().x() * kTwipsPerPixel), float(e->position().y() * kTwipsPerPixel));
    }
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
    bool visible = false;
};

PictureBox::PictureBox(Window& parent, float left, float top, float width, float height,
                       Colour backColour, bool visible)
    : m_impl(std::make_unique<Impl>())
{
    m_impl->surface = std::make_unique<Surface>(Px(width), Px(height), backColour);
    m_impl->visible = visible;
    QWidget* client = parent.impl().client;
    auto* widget = new PictureBoxWidget(client, *this, *m_impl->surface);
    widget->setGeometry(Px(left), Px(top), Px(width), Px(height));
    widget->setVisible(visible);
    m_impl->widget = widget;
}

PictureBox::~PictureBox()
{
    delete m_impl->widget;
}

const Picture* PictureBox::picture() const { return m_impl->picture; }
void PictureBox::SetPicture(const Picture* picture) { m_impl->picture = picture; }
Surface& PictureBox::surface() { return *m_impl->surface; }
bool PictureBox::Visible() const { return m_impl->visible; }

}  // namespace platform
