#include "platform/windows/tool_frame.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

#include <optional>

#include "platform/draw/fonts.h"
#include "platform/seams/seams.h"
#include "platform/types.h"
#include "platform/windows/added_room.h"
#include "platform/windows/colours.h"
#include "platform/windows/device_pixels.h"
#include "platform/windows/window_impl.h"
#include "platform/windows/x11.h"

namespace platform {
namespace {

// The caption font of small tool windows: the proportional Gothic, 8 points, bold.
const fonts::Resolved& CaptionFont()
{
    return fonts::Resolve({"ＭＳ Ｐゴシック", fonts::PixelSizeForPoints(8), true, false});
}

// One ring of a 3D edge: light on the top and left, dark on the bottom and right. Each
// side is a box one pixel thick: on a scaled desktop a box covers its device pixels
// exactly, where a line's pen, as wide as a pixel, straddles the pixel's edges and leaves
// rows of the frame unpainted.
void Ring(QPainter& p, const QRect& r, const QColor& topLeft, const QColor& bottomRight)
{
    p.fillRect(QRect(r.left(), r.top(), r.width(), 1), topLeft);
    p.fillRect(QRect(r.left(), r.top(), 1, r.height()), topLeft);
    p.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), bottomRight);
    p.fillRect(QRect(r.right(), r.top(), 1, r.height()), bottomRight);
}

}  // namespace

// The palette has no caption roles: the selection's pair stands for the active caption,
// and the 3D shadow for the inactive one's ground. The window's own ground colour, the
// light text of a classic inactive caption, is too faint on that shadow in most palettes
// (2.3:1 in the default one): the inactive text is the first of the palette's light and
// dark text colours that reads on the shadow at 4.5:1, or else the one that reads best.
// The active caption keeps the selection's pair where its text stands out at 3:1, as the
// toolkit's own light palette does (3.69:1), the look @kei was drawn with; a dark
// scheme's light selection under its white text (Breeze Dark's, 2.43:1) takes black or
// white text instead, whichever reads better.
CaptionColours CaptionColoursOf(const QPalette& palette, bool active)
{
    if (active) {
        const QColor back = palette.color(QPalette::Highlight), text = palette.color(QPalette::HighlightedText);
        if (Contrast(text, back) >= kStandsOut)
            return {back, text};
        const QColor black(Qt::black), white(Qt::white);
        return {back, Contrast(black, back) >= Contrast(white, back) ? black : white};
    }
    const QColor back = palette.color(QPalette::Dark);
    QColor best;
    for (QPalette::ColorRole role : {QPalette::Window, QPalette::Light, QPalette::WindowText, QPalette::ButtonText}) {
        const QColor text = palette.color(role);
        if (Contrast(text, back) >= kReadable)
            return {back, text};
        if (!best.isValid() || Contrast(text, back) > Contrast(best, back))
            best = text;
    }
    return {back, best};
}

ToolFrameLayout ToolFrameLayout::ForClient(QSize client)
{
    ToolFrameLayout l;
    const int b = kBorder;
    l.outer = QSize(client.width() + 2 * b, client.height() + kCaptionHeight + 2 * b);
    l.caption = QRect(b, b, client.width(), kCaptionHeight);
    const int margin = (kCaptionHeight - kCloseBox) / 2;
    l.closeBox = QRect(l.caption.right() + 1 - margin - kCloseBox, b + margin, kCloseBox, kCloseBox);
    l.text = QRect(b + kTextIndent, b, l.closeBox.left() - margin - (b + kTextIndent), kCaptionHeight);
    l.client = QRect(b, b + kCaptionHeight, client.width(), client.height());
    return l;
}

ToolFrame::ToolFrame(Window::Impl& window, QSize client)
    : m_window(window), m_layout(ToolFrameLayout::ForClient(client))
{
    // The toolkit's own frameless hint; the window manager's functions and the utility
    // type follow at mapping (see x11::SetUtilityType).
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_OpaquePaintEvent);
    device::FixSize(*this, m_layout.outer);
}

bool ToolFrame::ShownActive() const { return isActiveWindow(); }

void ToolFrame::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    FillAddedRoom(p, size(), m_layout.outer, palette().color(QPalette::Button));
    DrawBorder(p);
    DrawCaption(p);
    DrawCloseBox(p);
}

void ToolFrame::DrawBorder(QPainter& p) const
{
    const QPalette& pal = palette();
    const QRect all(QPoint(0, 0), m_layout.outer);
    Ring(p, all, pal.color(QPalette::Button), pal.color(QPalette::Shadow));
    Ring(p, all.adjusted(1, 1, -1, -1), pal.color(QPalette::Light), pal.color(QPalette::Dark));
}

void ToolFrame::DrawCaption(QPainter& p) const
{
    const CaptionColours colours = CaptionColoursOf(palette(), ShownActive());
    p.fillRect(m_layout.caption, colours.back);
    const fonts::Resolved& f = CaptionFont();
    p.setFont(f.font);
    p.setPen(colours.text);
    p.setClipRect(m_layout.text);
    const int top = m_layout.text.top() + (m_layout.text.height() - f.lineHeight + 1) / 2;
    p.drawText(QPoint(m_layout.text.left(), top + f.ascent), windowTitle());
    p.setClipping(false);
}

void ToolFrame::DrawCloseBox(QPainter& p) const
{
    const QPalette& pal = palette();
    const QRect box = m_layout.closeBox;
    p.fillRect(box, pal.color(QPalette::Button));
    if (m_closeSunken) {
        Ring(p, box, pal.color(QPalette::Shadow), pal.color(QPalette::Light));
        Ring(p, box.adjusted(1, 1, -1, -1), pal.color(QPalette::Dark), pal.color(QPalette::Button));
    } else {
        Ring(p, box, pal.color(QPalette::Light), pal.color(QPalette::Shadow));
        Ring(p, box.adjusted(1, 1, -1, -1), pal.color(QPalette::Button), pal.color(QPalette::Dark));
    }
    // The cross, two pixels thick, in the middle of the face; it shifts with the press.
    const int shift = m_closeSunken ? 1 : 0;
    const int size = box.width() - 6;
    const int x0 = box.left() + 3 + shift, y0 = box.top() + 3 + shift;
    const QColor ink = pal.color(QPalette::ButtonText);
    for (int i = 0; i < size - 1; ++i) {
        p.fillRect(QRect(x0 + i, y0 + i, 2, 1), ink);
        p.fillRect(QRect(x0 + size - 2 - i, y0 + i, 2, 1), ink);
    }
}

void ToolFrame::changeEvent(QEvent* e)
{
    switch (e->type()) {
    case QEvent::WindowTitleChange:
    case QEvent::ActivationChange:
    case QEvent::PaletteChange:
        update(m_layout.caption);
        break;
    default:
        break;
    }
    QWidget::changeEvent(e);
}

void ToolFrame::showEvent(QShowEvent* e)
{
    m_closePressed = m_closeSunken = m_selfDrag = m_movePending = false;
    QWidget::showEvent(e);
}

void ToolFrame::mousePressEvent(QMouseEvent* e)
{
    m_desktopMoving = false;
    if (e->button() != Qt::LeftButton)
        return;
    const QPoint at = e->position().toPoint();
    if (m_layout.closeBox.contains(at)) {
        m_closePressed = m_closeSunken = true;
        update(m_layout.closeBox);
        return;
    }
    if (!m_layout.caption.contains(at))
        return;
    // The move starts with the first motion: a window manager handed the press of a
    // mere click might still be moving the window after the button has come up.
    m_movePending = true;
    m_pressAt = e->globalPosition();
    m_dragOffset = at;
    // The window manager keeps the pixel it is told of under the pointer: on a scaled
    // desktop the toolkit's rounded place of the press may be a device pixel beside the
    // one grabbed, and the window would jump by that pixel as the move starts. The
    // server's own word of the press, where there is one, names the very pixel.
    m_pressRoot = device::ToDevice(m_pressAt);
    if (const std::optional<x11::Press> press = x11::LastPress(); press && press->time == e->timestamp())
        m_pressRoot = QPoint(press->rootX, press->rootY);
}

void ToolFrame::BeginMove()
{
    m_movePending = false;
    if (seams::detail::DesktopMovesRecorded()) {
        seams::DesktopMoves().push_back({m_window.handle, m_pressAt.toPoint().x(), m_pressAt.toPoint().y()});
        m_desktopMoving = true;
    } else if (x11::BeginMove(std::uint32_t(winId()), m_pressRoot.x(), m_pressRoot.y(), 1)) {
        m_desktopMoving = true;
    } else {
        // Without a window manager that moves windows for us, the window follows the pointer.
        m_selfDrag = true;
    }
}

void ToolFrame::mouseMoveEvent(QMouseEvent* e)
{
    if (e->buttons() == Qt::NoButton)
        m_desktopMoving = false;
    const QPoint at = e->position().toPoint();
    if (m_movePending && (e->buttons() & Qt::LeftButton) && e->globalPosition().toPoint() != m_pressAt.toPoint())
        BeginMove();
    if (m_closePressed) {
        const bool on = m_layout.closeBox.contains(at);
        if (on != m_closeSunken) {
            m_closeSunken = on;
            update(m_layout.closeBox);
        }
    } else if (m_selfDrag) {
        const QPoint to = e->globalPosition().toPoint() - m_dragOffset;
        m_window.owner.Move(float(to.x() * kTwipsPerPixel), float(to.y() * kTwipsPerPixel));
    }
}

void ToolFrame::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return;
    m_selfDrag = m_movePending = false;
    if (!m_closePressed)
        return;
    m_closePressed = m_closeSunken = false;
    update(m_layout.closeBox);
    if (m_layout.closeBox.contains(e->position().toPoint()))
        m_window.owner.OnCloseRequested();
}

void ToolFrame::moveEvent(QMoveEvent* e)
{
    const QPoint at = e->pos();
    if (m_desktopMoving) {
        // The window manager took the button's release with the drag, so the toolkit
        // still believes the button held: take the place it gives us at once.
        m_window.left = m_window.askedLeft = float(at.x() * kTwipsPerPixel);
        m_window.top_ = m_window.askedTop = float(at.y() * kTwipsPerPixel);
        m_window.stands = at;
        m_window.unanswered.clear();
    } else {
        m_window.TakePosition(QPointF(at), e->spontaneous());
    }
}

void ToolFrame::closeEvent(QCloseEvent* e)
{
    // The window stays; whether the program ends is the program's to say.
    e->ignore();
    m_window.owner.OnCloseRequested();
}

}  // namespace platform
