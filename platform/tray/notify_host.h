// Internal: the kind of notification area that the icons go to.
#pragma once
#include <functional>
#include <optional>

namespace platform {

enum class NotifyIconHost { XEmbed, StatusNotifierItem };

// The kind of notification area the icons go to now: a StatusNotifierWatcher on the
// session bus with a host registered, or else an XEmbed tray. Followed from the first ask
// on: the watcher may come up after the program (a panel that starts late), go away (a
// panel that crashed or was removed) or be replaced (a panel that restarts), and its host
// may come and go while it stays. Nothing is waited for: until the first look has its
// answer (at once without a bus; from the watcher, however long it takes, with one) the
// kind is not known, and the icons wait to be placed.
std::optional<NotifyIconHost> CurrentNotifyIconHost();
// Whether that host was found on the session bus, where the icon then goes; false when
// the tests name the kind of host instead.
bool NotifyIconHostOnBus();
// Called, from the event loop, each time the kind changes, the first answer included.
void OnNotifyIconHostChange(std::function<void()> changed);

}  // namespace platform
