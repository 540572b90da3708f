// Internal: how the layer runs the choices made in the program's menus.
#pragma once
#include <QPoint>

#include <optional>

namespace platform {

class MenuItem;

// Where a choice was made: in a pop-up the program opened, or in a notification area
// that shows the program's menu itself and reports the choice over the session bus.
enum class ChoiceSource { PopupMenu, NotifyArea };

// Runs the click of a chosen item. A pop-up's choice runs at once, inside whatever is
// running, as a person makes it. A notification area's choice runs from the event loop
// once no other choice is running (its wait and its box included), in the order made:
// whatever arrives on the bus, however fast, never runs one choice inside another.
void RunChoice(MenuItem& item, ChoiceSource source);

// Drops the notification area's choices still waiting for items of the tree.
void ForgetChoices(const MenuItem& tree);

// A request from outside the program that may open a pop-up (a notification area's right
// click on the icon, or its ask for the icon's menu), numbered as it arrives.
unsigned PopupRequestArrives();

// Where the pop-ups opened while it lives appear: at the point given, in the screen's own
// pixels (kept on the nearest screen), or at the pointer when none is given. A
// notification area that asks for the icon's menu names the point, near its icon; the
// pointer may be anywhere by then, or never have been seen by the X server at all (a
// keyboard, a panel on another display).
//
// With the number of a request from outside the program, the pop-ups are that request's
// answer: a request that arrived while a pop-up was on the screen, or before it closed,
// opens none of its own, since the person has seen the menu and closed it. A person's own
// click (no request) always opens its menu.
class PopupPlace {
public:
    explicit PopupPlace(std::optional<QPoint> at, unsigned request = 0);
    ~PopupPlace();
    PopupPlace(const PopupPlace&) = delete;
    PopupPlace& operator=(const PopupPlace&) = delete;

private:
    std::optional<QPoint> m_outer;
    unsigned m_outerRequest;
};

}  // namespace platform
