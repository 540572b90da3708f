// Internal: the kind of notification area that the icons go to.
#pragma once

namespace platform {

enum class NotifyIconHost { XEmbed, StatusNotifierItem };

// The kind of notification area the toolkit shows icons in, told apart as the toolkit
// does: a StatusNotifierWatcher on the session bus with a host registered. Asked once,
// as the toolkit asks once.
NotifyIconHost CurrentNotifyIconHost();
// Whether that host was found on the session bus, where the icon then goes; false when
// the tests name the kind of host instead.
bool NotifyIconHostOnBus();

}  // namespace platform
