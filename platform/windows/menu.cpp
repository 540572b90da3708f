#include "platform/menu.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QMenu>
#include <QRect>
#include <QScreen>

#include <algorithm>
#include <deque>
#include <limits>
#include <map>
#include <vector>

#include "platform/seams/seams.h"
#include "platform/system/tick_source.h"
#include "platform/windows/device_pixels.h"
#include "platform/windows/menu_impl.h"

namespace platform {
namespace {

// A pop-up on the screen: the action that shows each item of it, its submenus' too.
struct ShownPopup {
    std::map<const MenuItem*, QAction*> actions;
};
std::vector<ShownPopup*> g_shownPopups;  // innermost last

// The item's states on the action that shows it. An open pop-up runs the event loop, and
// a notification area's choices run meanwhile: its marks and greyed items follow theirs.
void ShowStates(QAction& action, const MenuItem& item)
{
    action.setVisible(item.Visible());
    if (QMenu* sub = action.menu<QMenu*>()) {
        sub->setEnabled(item.Enabled());
        return;
    }
    // Only a checked item shows a mark here; an unchecked switch looks like a command.
    action.setCheckable(item.Checked());
    action.setChecked(item.Checked());
    action.setEnabled(item.Enabled());
}

void FollowInShownPopups(const MenuItem& item)
{
    for (ShownPopup* popup : g_shownPopups)
        if (auto it = popup->actions.find(&item); it != popup->actions.end())
            ShowStates(*it->second, item);
}

}  // namespace

MenuItem::MenuItem(std::string caption) : m_caption(std::move(caption)) {}

void MenuItem::SetChecked(bool checked) { Set(m_checked, checked); }
void MenuItem::SetCheckable(bool checkable) { Set(m_checkable, checkable); }
void MenuItem::SetEnabled(bool enabled) { Set(m_enabled, enabled); }
void MenuItem::SetVisible(bool visible) { Set(m_visible, visible); }

// Only a change is told.
void MenuItem::Set(bool& state, bool value)
{
    if (state == value)
        return;
    state = value;
    FollowInShownPopups(*this);
    if (onChanged)
        onChanged(*this);
}

void MenuItem::Click()
{
    // A command may change what the timers draw: the ticks they slept over are done with
    // first, and the next mark ticks.
    TickSource::CatchUpAll();
    if (onClick)
        onClick();
}

namespace {

// Pop-ups open one inside another only as deep as a person takes them: one opened during
// a choice's wait runs its own choice at once, but no deeper than this.
constexpr int kDeepestPopup = 8;
int g_openPopups = 0;  // pop-ups open or running their choice

int g_runningChoices = 0;              // clicks of chosen items that have not returned
std::deque<MenuItem*> g_waitingChoices;  // from a notification area, in the order made
bool g_turnPosted = false;
std::optional<QPoint> g_popupPlace;      // in the screen's pixels; none: at the pointer
unsigned g_popupRequest = 0;             // the request from outside being run; 0: none
unsigned g_lastRequest = 0;              // the latest request from outside that arrived
unsigned g_answeredRequests = 0;         // those up to this one saw a pop-up close

void PostNextTurn();

void RunNow(MenuItem& item)
{
    struct Running {
        Running() { ++g_runningChoices; }
        ~Running()
        {
            if (--g_runningChoices == 0)
                PostNextTurn();
        }
    } running;
    item.Click();
}

// The next waiting choice runs from the event loop, never inside another choice: its own
// wait and box then hold up no more than the next ones behind it.
void TakeNextTurn()
{
    g_turnPosted = false;
    if (g_runningChoices > 0 || g_waitingChoices.empty())
        return;  // the running one posts the next turn as it returns
    MenuItem* item = g_waitingChoices.front();
    g_waitingChoices.pop_front();
    // An item disabled or hidden meanwhile could not be chosen now.
    if (item->Enabled() && item->Visible())
        RunNow(*item);
    PostNextTurn();
}

void PostNextTurn()
{
    if (g_turnPosted || g_waitingChoices.empty())
        return;
    g_turnPosted = true;
    QMetaObject::invokeMethod(qApp, &TakeNextTurn, Qt::QueuedConnection);
}

bool Holds(const MenuItem& tree, const MenuItem* item)
{
    if (&tree == item)
        return true;
    return std::any_of(tree.Items().begin(), tree.Items().end(),
                       [item](const MenuItem* child) { return Holds(*child, item); });
}

// Hidden items are there too, hidden: they show once they are made visible.
void Fill(QMenu& menu, const MenuItem& item, std::map<QAction*, MenuItem*>& chosen, ShownPopup& shown)
{
    for (MenuItem* child : item.Items()) {
        QAction* action = nullptr;
        if (child->IsSeparator()) {
            action = menu.addSeparator();
        } else if (!child->Items().empty()) {
            QMenu* sub = menu.addMenu(QString::fromStdString(child->Caption()));
            Fill(*sub, *child, chosen, shown);
            action = sub->menuAction();
        } else {
            action = menu.addAction(QString::fromStdString(child->Caption()));
            chosen[action] = child;
        }
        ShowStates(*action, *child);
        shown.actions[child] = action;
    }
}

// The place on the screen nearest to a point, in logical pixels: a panel may name any
// point at all (2147483647, 2147483647), and the toolkit, handed one far off every screen,
// can place the menu where nobody sees it, while it holds the pointer and the keyboard.
QPoint OnNearestScreen(QPointF at)
{
    std::optional<QRect> nearest;
    qreal nearestDistance = std::numeric_limits<qreal>::infinity();
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect area = screen->geometry();
        const qreal dx = std::max({qreal(0), area.left() - at.x(), at.x() - area.right()});
        const qreal dy = std::max({qreal(0), area.top() - at.y(), at.y() - area.bottom()});
        if (dx * dx + dy * dy < nearestDistance) {
            nearest = area;
            nearestDistance = dx * dx + dy * dy;
        }
    }
    if (!nearest)
        return QCursor::pos();
    return QPointF(std::clamp(at.x(), qreal(nearest->left()), qreal(nearest->right())),
                   std::clamp(at.y(), qreal(nearest->top()), qreal(nearest->bottom())))
        .toPoint();
}

// Whether the request from outside being run has had its answer: a pop-up on the screen now,
// or one that closed after the request arrived.
bool RequestAnswered()
{
    return g_popupRequest != 0 && (!g_shownPopups.empty() || g_popupRequest <= g_answeredRequests);
}

// The menu on the screen until it closes; the choice runs once it has gone.
MenuItem* ChosenByUser(MenuItem& menu)
{
    QMenu popup;
    std::map<QAction*, MenuItem*> chosen;
    ShownPopup shown;
    Fill(popup, menu, chosen, shown);
    struct Showing {
        explicit Showing(ShownPopup& s) { g_shownPopups.push_back(&s); }
        ~Showing() { g_shownPopups.pop_back(); }
    } showing(shown);
    // A point that a notification area names is in the X server's device pixels.
    QAction* action = popup.exec(g_popupPlace ? OnNearestScreen(device::ToLogical(*g_popupPlace)) : QCursor::pos());
    g_answeredRequests = g_lastRequest;
    auto it = chosen.find(action);
    return it == chosen.end() ? nullptr : it->second;
}

MenuItem* ChosenInCapture(MenuItem& menu)
{
    seams::PopupMenus().push_back(menu.Caption());
    const auto& chooser = seams::detail::PopupMenuChooser();
    if (!chooser)
        return nullptr;
    MenuItem* item = &menu;
    for (const std::string& caption : chooser()) {
        MenuItem* next = nullptr;
        for (MenuItem* child : item->Items())
            if (child->Caption() == caption && child->Visible() && child->Enabled())
                next = child;
        if (!next)
            return nullptr;
        item = next;
    }
    return item == &menu || !item->Items().empty() ? nullptr : item;
}

}  // namespace

void RunChoice(MenuItem& item, ChoiceSource source)
{
    if (source == ChoiceSource::PopupMenu) {
        RunNow(item);
        return;
    }
    g_waitingChoices.push_back(&item);
    PostNextTurn();
}

unsigned PopupRequestArrives()
{
    return ++g_lastRequest;
}

PopupPlace::PopupPlace(std::optional<QPoint> at, unsigned request)
    : m_outer(g_popupPlace), m_outerRequest(g_popupRequest)
{
    g_popupPlace = at;
    g_popupRequest = request;
}

PopupPlace::~PopupPlace()
{
    g_popupPlace = m_outer;
    g_popupRequest = m_outerRequest;
}

void ForgetChoices(const MenuItem& tree)
{
    std::erase_if(g_waitingChoices, [&tree](const MenuItem* item) { return Holds(tree, item); });
}

void PopupMenu(MenuItem& menu)
{
    if (RequestAnswered())
        return;
    seams::detail::LogCall("PopupMenu " + menu.Caption());
    // Counted until its choice has returned: a choice's wait lets the next pop-up open
    // inside it, and a click that closes a menu opens the next one inside the first.
    if (g_openPopups >= kDeepestPopup)
        return;
    struct Open {
        Open() { ++g_openPopups; }
        ~Open() { --g_openPopups; }
    } open;
    MenuItem* item = seams::detail::PopupMenusCaptured() ? ChosenInCapture(menu) : ChosenByUser(menu);
    if (item)
        RunChoice(*item, ChoiceSource::PopupMenu);
}

}  // namespace platform
