// Internal: the icon in an XEmbed tray, in a window of the layer's own. The toolkit's own
// icon is not used: it chooses its kind of notification area once, as it is made, by
// asking the session bus's watcher and waiting for the answer (a watcher that never
// answers held the program up for 25 s); started while a StatusNotifierItem host was on
// the bus, it puts every icon on the bus for the rest of the program's life, even once
// that host has gone and only an XEmbed tray is left; and it draws itself, and keeps a
// copy of the tray's background, at whatever size the tray gives it.
#pragma once
#include <QAbstractNativeEventFilter>
#include <QPointer>
#include <QWindow>

#include <cstdint>

#include "platform/tray/icon_look.h"

namespace platform {

class XEmbedIcon : private QAbstractNativeEventFilter {
public:
    // Shows the look (its picture and tooltip) in the desktop's XEmbed tray, now or as soon
    // as one starts, and passes the clicks on as the toolkit's own XEmbed icon reports them.
    XEmbedIcon(const IconLook& look, IconClicked clicked);
    // Takes the icon out of the tray.
    ~XEmbedIcon() override;
    XEmbedIcon(const XEmbedIcon&) = delete;
    XEmbedIcon& operator=(const XEmbedIcon&) = delete;

    // The picture or the tooltip of the look changed.
    void LookChanged();

    class Window;  // the icon's window, which the tray takes in

    // The size a tray is expected to give the icon, and the largest the icon is drawn at,
    // in the screen's own pixels: a tray may make its window any size at all (4000 x 4000
    // pixels, whose drawing and copy of the tray's background took some 200 MB), and the
    // icon is drawn in its middle, no larger.
    static constexpr int kTraySize = 22;
    static constexpr int kLargestIcon = 256;

private:
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr* result) override;
    void Dock();
    void Undock();
    void Fit(int width, int height);

    const IconLook& m_look;
    IconClicked m_clicked;
    std::uint32_t m_holder = 0;  // the window the tray takes in, 0 while there is none
    std::uint32_t m_colormap = 0;  // its colormap, where it has one of its own
    QPointer<QWindow> m_holderWindow;  // the toolkit's hold on it, as the icon's window's parent
    QPointer<Window> m_window;  // the icon's window, inside it
    std::uint32_t m_root = 0;       // 0 without an X server
    std::uint32_t m_manager = 0;    // MANAGER: a tray's word that it started
    std::uint32_t m_selection = 0;  // the tray's selection on the screen
};

}  // namespace platform
