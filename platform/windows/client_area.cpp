// The client area of a window: shows the surface's image, reports the mouse in twips, and
// sends what the drawing changed to the screen, only there and at once.
#include "platform/windows/client_area.h"

#include <QBackingStore>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/draw/surface_impl.h"
#include "platform/draw/units_impl.h"
#include "platform/seams/seams.h"
#include "platform/system/tick_source.h"
#include "platform/windows/accessible.h"
#include "platform/windows/menu_impl.h"
#include "platform/windows/window_impl.h"
#include "platform/windows/x11.h"

namespace platform {
namespace {

class ClientWidget : public QWidget {
public:
    ClientWidget(QWidget* parent, Window::Impl& w) : QWidget(parent), m_window(w)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setMouseTracking(true);
        m_window.surface->impl().onChanged = [this] { ScheduleFlush(); };
    }
    ~ClientWidget() override { std::erase(DrawnInTick(), this); }

    // Drawing done in a timer tick reaches the screen as the tick ends, without a round
    // through the event queue: that would wake the program a second time every tick.
    static int& TickDepth()
    {
        static int depth = 0;
        return depth;
    }
    static std::vector<ClientWidget*>& DrawnInTick()
    {
        static std::vector<ClientWidget*> drawn;
        return drawn;
    }
    // The list keeps its room from tick to tick, so a tick allocates nothing for it. A
    // flush that draws again inside a tick adds to the list, and is flushed in turn.
    static void FlushDrawnInTick()
    {
        std::vector<ClientWidget*>& drawn = DrawnInTick();
        for (std::size_t i = 0; i < drawn.size(); ++i)
            drawn[i]->Flush();
        drawn.clear();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        Surface::Impl& s = m_window.surface->impl();
        if (m_window.design.persistentImage || m_drawingPending) {
            // On a scaled screen the face is drawn at the screen's own resolution.
            const qreal scale = devicePixelRatioF();
            if (scale != 1.0)
                p.drawImage(QPointF(0, 0), s.RasteriseAt(scale));
            else
                p.drawImage(0, 0, s.Rasterise());
        } else {
            // Without a persistent image, a window uncovered or shown again is blank until
            // the program draws again, at its next mark; the drawing then has to reach the
            // screen anew.
            p.fillRect(rect(), QColor(RedOf(s.back), GreenOf(s.back), BlueOf(s.back)));
            m_shownOnce = false;
            for (TickSource* timer : m_window.timers)
                timer->CatchUp();
        }
        m_drawingPending = false;
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        m_window.TakePositionUnderPointer(e->position(), e->globalPosition());
        const QPointF at = Twips(e);
        // The press may run inside an icon's click that has the place of its menu named
        // (in the pass of events before that menu opens): this press's menu opens at the
        // pointer.
        const PopupPlace atThePointer(std::nullopt);
        m_window.owner.OnMouseDown(ButtonCode(e->button()), ShiftState(e->modifiers()), float(at.x()), float(at.y()));
    }
    void mouseMoveEvent(QMouseEvent* e) override
    {
        const QPointF at = Twips(e);
        m_window.owner.OnMouseMove(ButtonState(e->buttons()), ShiftState(e->modifiers()), float(at.x()), float(at.y()));
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        const QPointF at = Twips(e);
        m_window.owner.OnMouseUp(ButtonCode(e->button()), ShiftState(e->modifiers()), float(at.x()), float(at.y()));
    }
    void mouseDoubleClickEvent(QMouseEvent* e) override
    {
        // The second press of a double-click is the double-click, not another press.
        if (e->button() == Qt::LeftButton)
            m_window.owner.OnDblClick();
    }

private:
    // Positions come from the pointer's place on the screen and the window's place as
    // the program set it, so a window that follows the mouse does not jitter while the
    // window manager catches up with its moves.
    QPointF Twips(QMouseEvent* e) const
    {
        QPointF local = e->position();
        if (m_window.frame > 0) {
            const QPointF origin(Px(m_window.left) + m_window.frame, Px(m_window.top_) + m_window.frame);
            local = e->globalPosition() - origin;
        }
        return local * double(kTwipsPerPixel);
    }

    void ScheduleFlush()
    {
        if (m_flushPending)
            return;
        m_flushPending = true;
        if (TickDepth() > 0)
            DrawnInTick().push_back(this);
        else
            QMetaObject::invokeMethod(this, [this] { Flush(); }, Qt::QueuedConnection);
    }

    // Repaints only where the drawing differs from what is on the screen: a face rebuilt
    // ten times a second changes a digit or two once a second. The repaint is made here
    // and now, not posted, so that a tick costs one wake of the program.
    void Flush()
    {
        m_flushPending = false;
        Surface::Impl& s = m_window.surface->impl();
        s.Settle();
        Changes& changes = s.screenChanges;
        if (m_shownOnce && changes.Empty())
            return;
        accessible::FaceChanged(*this);
        m_drawingPending = true;
        if (seams::detail::RepaintsRecorded()) {
            if (!m_shownOnce || changes.whole)
                seams::Repaints().push_back({0, 0, width(), height()});
            else
                for (const QRect& r : changes.rects)
                    seams::Repaints().push_back({r.x(), r.y(), r.width(), r.height()});
        }
        if (seams::detail::PutsOntoWindowRecorded() && m_shownOnce && !changes.whole)
            for (const QRect& r : OutsideControls(changes.rects))
                seams::PutsOntoWindow().push_back({r.x(), r.y(), r.width(), r.height()});
        if (m_shownOnce && !changes.whole && PutDirectly(changes)) {
            m_drawingPending = false;
        } else if (!m_shownOnce || changes.whole) {
            repaint();
        } else {
            // Glyphs drawn at a scaled screen's resolution may ink a little beyond the
            // places marked.
            const int room = devicePixelRatioF() != 1.0 ? kScaledRoom : 0;
            if (changes.rects.size() == 1) {
                repaint(changes.rects.front().adjusted(-room, -room, room, room));
            } else {
                QRegion region;
                for (const QRect& r : changes.rects)
                    region += r.adjusted(-room, -room, room, room);
                repaint(region);
            }
        }
        m_shownOnce = true;
        changes.Reset();
    }

    // The changed places go out to the X server as one image put each, straight onto the
    // window, past the toolkit's repaint of the widget tree and its copy of the window
    // in the server: nothing else of the window changes with the face. The window's
    // backing store, the toolkit's copy, is left behind: the toolkit puts it on the screen
    // only where it has painted it first, except when the window is uncovered or shown
    // again, and then the client area is painted afresh from the image (see eventFilter).
    bool PutDirectly(const Changes& changes)
    {
        QWidget* top = window();
        QBackingStore* store = top->backingStore();
        QWindow* handle = top->windowHandle();
        if (!store || !handle || !handle->isExposed() || !isVisible() || !updatesEnabled() ||
            handle->devicePixelRatio() != 1.0 || !x11::Available())
            return false;
        const QImage& image = m_window.surface->impl().Rasterise();
        if (image.format() != QImage::Format_RGB32)
            return false;
        const QPoint offset = mapTo(top, QPoint(0, 0));
        const auto xWindow = std::uint32_t(top->winId());
        const std::vector<QRect>& places = OutsideControls(changes.rects);
        for (const QRect& r : places) {
            const std::uint8_t* pixels = image.constBits() + std::size_t(r.y()) * std::size_t(image.bytesPerLine()) +
                                         std::size_t(r.x()) * 4;
            if (!x11::PutImage(xWindow, r.x() + offset.x(), r.y() + offset.y(), r.width(), r.height(), pixels,
                               int(image.bytesPerLine())))
                return false;
        }
        WatchExposures(*handle);
        m_storeBehind = true;
        x11::Flush();
        return true;
    }

    // An uncovered or shown window is put on the screen from the backing store: where the
    // store lags behind the image, the client area is marked to be painted again first.
    void WatchExposures(QWindow& handle)
    {
        if (m_watched == &handle)
            return;
        if (m_watched)
            m_watched->removeEventFilter(this);
        m_watched = &handle;
        handle.installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_watched && event->type() == QEvent::Expose && m_storeBehind) {
            m_storeBehind = false;
            update();
        }
        return QWidget::eventFilter(watched, event);
    }

    // The places within the image, less the controls that stand on the surface (the corner
    // buttons, the scroll bar): those show pictures of their own, which the surface's image
    // does not hold, and a place put over them would cover them until they are painted again.
    const std::vector<QRect>& OutsideControls(const std::vector<QRect>& places) const
    {
        static std::vector<QRect> pieces, cut;
        pieces.clear();
        const QRect bounds = rect();
        for (const QRect& place : places)
            if (const QRect r = place & bounds; !r.isEmpty())
                pieces.push_back(r);
        for (const QObject* child : children()) {
            const auto* control = qobject_cast<const QWidget*>(child);
            if (!control || !control->isVisible())
                continue;
            const QRect hole = control->geometry();
            cut.clear();
            for (const QRect& r : pieces)
                CutOut(r, hole, cut);
            pieces.swap(cut);
        }
        return pieces;
    }

    // The parts of r outside the hole: up to four rectangles, above, below, left and right.
    static void CutOut(const QRect& r, const QRect& hole, std::vector<QRect>& out)
    {
        const QRect h = r & hole;
        if (h.isEmpty()) {
            out.push_back(r);
            return;
        }
        if (h.top() > r.top())
            out.push_back(QRect(QPoint(r.left(), r.top()), QPoint(r.right(), h.top() - 1)));
        if (h.bottom() < r.bottom())
            out.push_back(QRect(QPoint(r.left(), h.bottom() + 1), QPoint(r.right(), r.bottom())));
        if (h.left() > r.left())
            out.push_back(QRect(QPoint(r.left(), h.top()), QPoint(h.left() - 1, h.bottom())));
        if (h.right() < r.right())
            out.push_back(QRect(QPoint(h.right() + 1, h.top()), QPoint(r.right(), h.bottom())));
    }

    Window::Impl& m_window;
    bool m_flushPending = false;
    bool m_drawingPending = false;  // the next paint shows the drawing, also without a persistent image
    bool m_shownOnce = false;
    bool m_storeBehind = false;     // the backing store lacks places put straight onto the window
    QWindow* m_watched = nullptr;   // whose exposures are watched
};

}  // namespace

TickScope::TickScope() { ++ClientWidget::TickDepth(); }

TickScope::~TickScope()
{
    --ClientWidget::TickDepth();
    ClientWidget::FlushDrawnInTick();
}

QWidget* NewClientArea(QWidget* parent, Window::Impl& window)
{
    return new ClientWidget(parent, window);
}

}  // namespace platform
