// Internal: what an icon in the notification area is given, whichever protocol shows it:
// its look, and where its clicks go.
#pragma once
#include <QIcon>
#include <QPoint>
#include <QString>
#include <QSystemTrayIcon>

#include <functional>
#include <optional>

namespace platform {

// What an icon shows, wherever it is shown: its picture and its tooltip.
struct IconLook {
    QIcon icon;
    QString toolTip;
};

// A click that the notification area reports, as the toolkit's icons name them, with the
// point on the screen (in the screen's own pixels) where it asks for what the click opens,
// when it names one.
using IconClicked = std::function<void(QSystemTrayIcon::ActivationReason, std::optional<QPoint>)>;

}  // namespace platform
