#include "platform/scrollbar.h"

#include <QApplication>
#include <QKeyEvent>
#include <QProxyStyle>
#include <QScrollBar>

#include <algorithm>

#include "platform/draw/units_impl.h"
#include "platform/types.h"
#include "platform/window.h"
#include "platform/windows/scrollbar_impl.h"
#include "platform/windows/window_impl.h"

namespace platform {
namespace {

// A click in the trough moves by the large change on every desktop style, never to the
// place clicked.
class TroughStepsStyle : public QProxyStyle {
public:
    TroughStepsStyle() : QProxyStyle(QApplication::style()->name()) {}
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        if (hint == SH_ScrollBar_LeftClickAbsolutePosition)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// The keys move the bar as its arrows and its trough do: Left and Page Up back, Right and
// Page Down on, Home and End to either end. The toolkit's scroll bar takes its horizontal
// arrow keys the other way round.
class KeyedScrollBar : public QScrollBar {
public:
    using QScrollBar::QScrollBar;

protected:
    void keyPressEvent(QKeyEvent* e) override
    {
        if (e->modifiers() & ~Qt::KeypadModifier)
            return QScrollBar::keyPressEvent(e);
        switch (e->key()) {
        case Qt::Key_Left: triggerAction(SliderSingleStepSub); break;
        case Qt::Key_Right: triggerAction(SliderSingleStepAdd); break;
        case Qt::Key_PageUp: triggerAction(SliderPageStepSub); break;
        case Qt::Key_PageDown: triggerAction(SliderPageStepAdd); break;
        case Qt::Key_Home: triggerAction(SliderToMinimum); break;
        case Qt::Key_End: triggerAction(SliderToMaximum); break;
        default: return QScrollBar::keyPressEvent(e);
        }
        e->accept();
    }
};

QStyle* SharedStyle()
{
    static QStyle* style = [] {
        auto* s = new TroughStepsStyle;
        s->setParent(qApp);  // lives as long as the toolkit
        return s;
    }();
    return style;
}

}  // namespace

HScrollBar::HScrollBar(Window& parent, float left, float top, float width, float height)
    : m_impl(std::make_unique<Impl>())
{
    auto* bar = new KeyedScrollBar(Qt::Horizontal, parent.impl().client);
    bar->setStyle(SharedStyle());
    bar->setGeometry(Px(left), Px(top), Px(width), Px(height));
    bar->setRange(0, 32767);
    bar->setSingleStep(1);
    bar->setPageStep(1);
    // The value follows the thumb only when it is let go.
    bar->setTracking(false);
    // The window's focus, so that the arrow keys, Page Up and Down, Home and End move it
    // as its arrows and its trough do.
    bar->setFocusPolicy(Qt::TabFocus);
    bar->show();
    QObject::connect(bar, &QScrollBar::valueChanged, [this](int) {
        if (onChange)
            onChange();
    });
    m_impl->bar = bar;
}

HScrollBar::~HScrollBar()
{
    delete m_impl->bar;
}

int HScrollBar::Min() const { return m_impl->bar->minimum(); }
int HScrollBar::Max() const { return m_impl->bar->maximum(); }
void HScrollBar::SetMin(int min) { m_impl->bar->setMinimum(min); }
void HScrollBar::SetMax(int max) { m_impl->bar->setMaximum(max); }
void HScrollBar::SetSmallChange(int change) { m_impl->bar->setSingleStep(std::max(1, change)); }
void HScrollBar::SetLargeChange(int change) { m_impl->bar->setPageStep(std::max(1, change)); }

int HScrollBar::Value() const { return m_impl->bar->value(); }

void HScrollBar::SetValue(int value)
{
    m_impl->bar->setValue(std::clamp(value, Min(), Max()));
}

}  // namespace platform
