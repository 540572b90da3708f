// Internal: the kind of notification area that the icons go to.
#pragma once
#include <functional>

namespace platform {

enum class NotifyIconHost { XEmbed, StatusNotifierItem };

// The kind of notification area the icons go to now: a StatusNotifierWatcher on the
// session bus with a host registered, or else an XEmbed tray, which the toolkit waits
// for when there is none yet. Told apart as the toolkit does, and followed from the
// first ask on: the watcher may come up after the program (a panel that starts late),
// go away (a panel that crashed or was removed) or be replaced (a panel that restarts).
NotifyIconHost CurrentNotifyIconHost();
// Whether that host was found on the session bus, where the icon then goes; false when
// the tests name the kind of host instead.
bool NotifyIconHostOnBus();
// Called, from the event loop, each time the kind changes.
void OnNotifyIconHostChange(std::function<void()> changed);
// Whether the toolkit puts its icons on the session bus. It chooses once, as its first
// icon is made, by whether a watcher is there: asked before the first icon is made, this
// answers as the toolkit does. An icon the toolkit puts on the bus never goes to an
// XEmbed tray, not even once the watcher has gone.
bool ToolkitIconsOnBus();

}  // namespace platform
