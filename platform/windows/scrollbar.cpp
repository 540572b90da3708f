#include "platform/scrollbar.h"
#include "platform/draw/units_impl.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTimer>
#include <QProxyStyle>
#include <QScrollBar>
#include <QStyleOptionSlider>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/seams/seams.h"
#include "platform/types.h"
#include "platform/window.h"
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

struct HScrollBar::Impl {
    QScrollBar* bar = nullptr;  // owned by the window's client area
};

HScrollBar::HScrollBar(Window& parent, float left, float top, float width, float height)
    : m_impl(std::make_unique<Impl>())
{
    auto* bar = new QScrollBar(Qt::Horizontal, parent.impl().client);
    bar->setStyle(SharedStyle());
    bar->setGeometry(Px(left), Px(top), Px(width), Px(height));
    bar->setRange(0, 32767);
    bar->setSingleStep(1);
    bar->setPageStep(1);
    // The value follows the thumb only when it is let go.
    bar->setTracking(false);
    bar->setFocusPolicy(Qt::NoFocus);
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
int HScrollBar::SmallChange() const { return m_impl->bar->singleStep(); }
int HScrollBar::LargeChange() const { return m_impl->bar->pageStep(); }
void HScrollBar::SetMin(int min) { m_impl->bar->setMinimum(min); }
void HScrollBar::SetMax(int max) { m_impl->bar->setMaximum(max); }
void HScrollBar::SetSmallChange(int change) { m_impl->bar->setSingleStep(std::max(1, change)); }
void HScrollBar::SetLargeChange(int change) { m_impl->bar->setPageStep(std::max(1, change)); }

int HScrollBar::Value() const { return m_impl->bar->value(); }

void HScrollBar::SetValue(int value)
{
    m_impl->bar->setValue(std::clamp(value, Min(), Max()));
}

namespace seams {
namespace {
QStyle::SubControl ControlOf(ScrollBarPart part)
{
    switch (part) {
    case ScrollBarPart::LeftArrow: return QStyle::SC_ScrollBarSubLine;
    case ScrollBarPart::RightArrow: return QStyle::SC_ScrollBarAddLine;
    case ScrollBarPart::LeftTrough: return QStyle::SC_ScrollBarSubPage;
    case ScrollBarPart::RightTrough: return QStyle::SC_ScrollBarAddPage;
    case ScrollBarPart::Thumb: return QStyle::SC_ScrollBarSlider;
    }
    return QStyle::SC_None;
}
}  // namespace

TwipPoint ScrollBarPartCentre(HScrollBar& scrollBar, ScrollBarPart part)
{
    QScrollBar* bar = scrollBar.impl().bar;
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.subControls = QStyle::SC_All;
    option.orientation = bar->orientation();
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.sliderPosition = bar->sliderPosition();
    option.sliderValue = bar->value();
    option.singleStep = bar->singleStep();
    option.pageStep = bar->pageStep();
    option.upsideDown = bar->invertedAppearance();
    option.state |= QStyle::State_Horizontal;
    const QRect r = bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, ControlOf(part), bar);
    const QPoint centre = bar->mapToParent(r.center());
    return TwipPoint{float(centre.x() * kTwipsPerPixel), float(centre.y() * kTwipsPerPixel)};
}
std::vector<std::string> ScrollBarMenuCaptions(HScrollBar& scrollBar)
{
    QScrollBar* bar = scrollBar.impl().bar;
    std::vector<std::string> captions;
    // The bar opens its menu modally; it is read and closed from inside that loop.
    QTimer reader;
    QObject::connect(&reader, &QTimer::timeout, [&] {
        QMenu* menu = bar->findChild<QMenu*>();
        if (!menu || !menu->isVisible())
            return;
        reader.stop();
        for (const QAction* action : menu->actions())
            if (!action->isSeparator())
                captions.push_back(action->text().toStdString());
        menu->close();
    });
    reader.start(0);
    const QPoint at = bar->rect().center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, bar->mapToGlobal(at));
    QCoreApplication::sendEvent(bar, &event);
    return captions;
}

}  // namespace seams

}  // namespace platform
