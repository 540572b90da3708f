// The notification area as a test sees it: what each icon shows, clicks on it, and the
// menu it hands to a host that shows menus itself, read and chosen from as the host does.
#include <QCoreApplication>
#include <QSystemTrayIcon>
#include <QVariantMap>

#include <string>
#include <utility>
#include <vector>

#include "platform/seams/seams.h"
#include "platform/tray/sni/menu_export.h"
#include "platform/tray/tray_impl.h"

namespace platform {

namespace seams {

std::optional<NotifyIconShown> ShownNotifyIcon(std::uint32_t hWnd, std::uint32_t uID)
{
    auto it = Icons().find({hWnd, uID});
    if (it == Icons().end() || !(it->second.sni || it->second.xembed))
        return std::nullopt;
    return NotifyIconShown{it->second.look.toolTip.toStdString(), it->second.hIcon};
}

void ClickNotifyIcon(std::uint32_t hWnd, std::uint32_t uID, TrayClick click, int times)
{
    auto it = Icons().find({hWnd, uID});
    if (it == Icons().end())
        return;
    for (int i = 0; i < times; ++i) {
        switch (click) {
        case TrayClick::Click:
            // A click of its own, never the second half of a double-click.
            it->second.lastClick.invalidate();
            Click(it->first, QSystemTrayIcon::Trigger);
            break;
        case TrayClick::DoubleClick: Click(it->first, QSystemTrayIcon::DoubleClick); break;
        case TrayClick::RightClick: Click(it->first, QSystemTrayIcon::Context); break;
        }
    }
    // The window's handler runs from the event queue, as it does for a real click: each
    // message in a turn of its own.
    while (MessagesPosted())
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
}

}  // namespace seams

namespace seams {
namespace {

std::vector<ExportedMenuItem> Items(const MenuExport::Node& node)
{
    std::vector<ExportedMenuItem> items;
    for (const MenuExport::Node& child : node.children) {
        const QVariantMap& p = child.properties;
        ExportedMenuItem item;
        item.id = child.id;
        item.caption = p.value(QStringLiteral("type")).toString() == QLatin1String("separator")
                           ? "-"
                           : p.value(QStringLiteral("label")).toString().replace(QLatin1String("__"), QLatin1String("_")).toStdString();
        item.enabled = p.value(QStringLiteral("enabled"), true).toBool();
        item.visible = p.value(QStringLiteral("visible"), true).toBool();
        item.submenu = p.value(QStringLiteral("children-display")).toString() == QLatin1String("submenu");
        item.toggleType = p.value(QStringLiteral("toggle-type")).toString().toStdString();
        item.toggleState = p.value(QStringLiteral("toggle-state"), -1).toInt();
        item.items = Items(child);
        items.push_back(std::move(item));
    }
    return items;
}

}  // namespace

std::optional<std::vector<ExportedMenuItem>> NotifyIconMenu(std::uint32_t hWnd, std::uint32_t uID)
{
    MenuExport* menu = NotifyIconMenuExport(hWnd, uID);
    if (!menu)
        return std::nullopt;
    return Items(menu->Layout());
}

std::optional<bool> NotifyIconMenuAboutToShow(std::uint32_t hWnd, std::uint32_t uID, int id)
{
    MenuExport* menu = NotifyIconMenuExport(hWnd, uID);
    return menu ? menu->AboutToShow(id) : std::nullopt;
}

bool SendNotifyIconMenuEvent(std::uint32_t hWnd, std::uint32_t uID, int id, const std::string& eventId)
{
    MenuExport* menu = NotifyIconMenuExport(hWnd, uID);
    if (!menu || !menu->AboutToShow(id))
        return false;
    // A message from the bus is handled from the event loop, in the order it came.
    QMetaObject::invokeMethod(
        qApp,
        [hWnd, uID, id, event = QString::fromStdString(eventId)] {
            if (MenuExport* now = NotifyIconMenuExport(hWnd, uID))
                now->Event(id, event);
        },
        Qt::QueuedConnection);
    return true;
}

bool ClickNotifyIconMenuItem(std::uint32_t hWnd, std::uint32_t uID, int id)
{
    return SendNotifyIconMenuEvent(hWnd, uID, id, "clicked");
}

unsigned NotifyIconMenuAnnounced(std::uint32_t hWnd, std::uint32_t uID)
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    MenuExport* menu = NotifyIconMenuExport(hWnd, uID);
    return menu ? menu->AnnouncedRevision() : 0;
}

bool ChooseNotifyIconMenuItem(std::uint32_t hWnd, std::uint32_t uID, const std::vector<std::string>& captions)
{
    const auto menu = NotifyIconMenu(hWnd, uID);
    if (!menu || captions.empty())
        return false;
    const std::vector<ExportedMenuItem>* level = &*menu;
    const ExportedMenuItem* chosen = nullptr;
    for (const std::string& caption : captions) {
        chosen = nullptr;
        for (const ExportedMenuItem& item : *level)
            if (item.visible && item.caption == caption)
                chosen = &item;
        if (!chosen)
            return false;
        level = &chosen->items;
    }
    if (!ClickNotifyIconMenuItem(hWnd, uID, chosen->id))
        return false;
    // The message, then the choice's turn.
    for (int pass = 0; pass < 2; ++pass)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    return true;
}

}  // namespace seams

}  // namespace platform
