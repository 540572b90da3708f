/*
 * Finds out over the session bus which kind of tray is present, and builds a QMenu that follows a
 * MenuItem tree. ExportMenu has a Mirror walk the tree once, creating an action per item and
 * keeping the pairs. From then on Refresh copies state from items to actions, whenever a menu is
 * about to show and after a click. The pairs hold plain pointers, so the items must outlive the
 * menu.
 */
#include "platform/tray_menu_impl.h"

#include <QAction>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QMenu>

#include <utility>
#include <vector>

#include "platform/menu.h"
#include "platform/seams.h"

namespace platform {

NotifyIconHost CurrentNotifyIconHost()
{
    // A fixed kind is looked up on every call, ahead of the cached answer, so it also wins after
    // the bus was asked.
    if (const auto& fixed = seams::detail::NotifyIconHostKind())
        return *fixed == seams::TrayHost::StatusNotifierItem ? NotifyIconHost::StatusNotifierItem
                                                              : NotifyIconHost::XEmbed;
    static const NotifyIconHost host = [] {
        const QString watcher = QStringLiteral("org.kde.StatusNotifierWatcher");
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected() || !bus.interface() || !bus.interface()->isServiceRegistered(watcher))
            return NotifyIconHost::XEmbed;
        QDBusInterface tray(watcher, QStringLiteral("/StatusNotifierWatcher"), watcher, bus);
        // A watcher can be registered while no host is there to show icons; that counts as XEmbed
        // too.
        return tray.isValid() && tray.property("IsStatusNotifierHostRegistered").toBool()
                   ? NotifyIconHost::StatusNotifierItem
                   : NotifyIconHost::XEmbed;
    }();
    return host;
}

namespace {

// Lives as a child of the menu it fills, so that it goes with the menu.
class Mirror : public QObject {
public:
    explicit Mirror(QMenu* menu) : QObject(menu) {}

    void Fill(QMenu& into, MenuItem& item)
    {
        // Submenus connect here as well, and opening one refreshes the whole tree.
        QObject::connect(&into, &QMenu::aboutToShow, this, &Mirror::Refresh);
        for (MenuItem* child : item.Items()) {
            QAction* action;
            if (child->IsSeparator()) {
                action = into.addSeparator();
            } else if (!child->Items().empty()) {
                QMenu* sub = into.addMenu(QString::fromStdString(child->Caption()));
                Fill(*sub, *child);
                // The submenu's own action stands for the item, so hiding or disabling it affects
                // the entire branch.
                action = sub->menuAction();
            } else {
                action = into.addAction(QString::fromStdString(child->Caption()));
                // The host's call ends before the command runs: a command may open a modal box.
                QObject::connect(action, &QAction::triggered, this, [this, child] {
                    // With this as context, a queued click is dropped if the menu is destroyed
                    // first.
                    QMetaObject::invokeMethod(
                        this,
                        [this, child] {
                            child->Click();
                            // Qt toggles a checkable action when it is triggered; this restores
                            // the item's own state.
                            Refresh();
                        },
                        Qt::QueuedConnection);
                });
            }
            m_items.emplace_back(child, action);
        }
    }

    void Refresh()
    {
        for (auto& [item, action] : m_items) {
            action->setVisible(item->Visible());
            if (item->IsSeparator())
                continue;
            action->setEnabled(item->Enabled());
            if (item->Items().empty()) {
                // Only a checked item shows a mark, as in the menu the window opens.
                action->setCheckable(item->Checked());
                action->setChecked(item->Checked());
            }
        }
    }

private:
    std::vector<std::pair<MenuItem*, QAction*>> m_items;  // every item, submenus included
};

}  // namespace

QMenu* ExportMenu(MenuItem& tree)
{
    auto* menu = new QMenu;
    auto* mirror = new Mirror(menu);
    mirror->Fill(*menu, tree);
    mirror->Refresh();
    return menu;
}

}  // namespace platform
