// Where the parts of a scroll bar lie for the mouse, and the captions of its own menu.
#include <QAction>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QMenu>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTimer>

#include "platform/draw/units_impl.h"
#include "platform/seams/seams.h"
#include "platform/windows/scrollbar_impl.h"

namespace platform {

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
    // The option is filled by hand because the bar's own initStyleOption is protected. The style
    // works out the rectangles from these values alone, so one left out would put the parts
    // somewhere else than on the real bar.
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
    // initFrom knows nothing of a scroll bar's direction, and styles read it from this flag.
    option.state |= QStyle::State_Horizontal;
    const QRect r = bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, ControlOf(part), bar);
    // The rectangle is in the bar's own coordinates; mapping it to the parent gives the point that
    // SendMouse takes. A trough has no room when the thumb stands against its end, so its centre
    // is only of use with the value away from that end.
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
        // The timer may fire before the menu is up; returning leaves it running for another try.
        if (!menu || !menu->isVisible())
            return;
        reader.stop();
        for (const QAction* action : menu->actions())
            if (!action->isSeparator())
                captions.push_back(action->text().toStdString());
        // Closing the menu ends its modal loop, which lets the sendEvent below return.
        menu->close();
    });
    // It must run before the event is sent, since sendEvent comes back only after the menu has
    // closed.
    reader.start(0);
    const QPoint at = bar->rect().center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, bar->mapToGlobal(at));
    QCoreApplication::sendEvent(bar, &event);
    return captions;
}

}  // namespace seams

}  // namespace platform
