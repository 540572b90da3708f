/*
 * Shows a tree of menu items as a modal Qt menu and runs the click of the item that was picked.
 * Each pop-up copies the visible part of the tree into a fresh QMenu, and a map from each action
 * back to its item identifies the choice once the menu has closed.
 */
#include "platform/menu.h"

#include <QAction>
#include <QCursor>
#include <QMenu>

#include <map>

#include "platform/seams.h"

namespace platform {

MenuItem::MenuItem(std::string caption) : m_caption(std::move(caption)) {}

namespace {

void Fill(QMenu& menu, const MenuItem& item, std::map<QAction*, MenuItem*>& chosen)
{
    for (MenuItem* child : item.Items()) {
        if (!child->Visible())
            continue;
        if (child->IsSeparator()) {
            menu.addSeparator();
            continue;
        }
        const QString caption = QString::fromStdString(child->Caption());
        if (!child->Items().empty()) {
            QMenu* sub = menu.addMenu(caption);
            sub->setEnabled(child->Enabled());
            Fill(*sub, *child, chosen);
            continue;
        }
        QAction* action = menu.addAction(caption);
        // Only a checked item shows a mark, as on the desktop this program comes from.
        action->setCheckable(child->Checked());
        action->setChecked(child->Checked());
        action->setEnabled(child->Enabled());
        // Separators and submenu titles never reach this line, so only items without children can
        // be picked.
        chosen[action] = child;
    }
}

}  // namespace

void PopupMenu(MenuItem& menu)
{
    seams::detail::LogCall("PopupMenu " + menu.Caption());
    if (seams::detail::PopupMenusCaptured()) {
        seams::PopupMenus().push_back(menu.Caption());
        return;
    }
    QMenu popup;
    std::map<QAction*, MenuItem*> chosen;
    Fill(popup, menu, chosen);
    QAction* action = popup.exec(QCursor::pos());
    // A menu closed without a choice gives a null action, which is not in the map.
    if (auto it = chosen.find(action); it != chosen.end())
        it->second->Click();
}

}  // namespace platform
