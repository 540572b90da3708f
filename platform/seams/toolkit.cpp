// The toolkit started for tests, without a program running in it.
#include <QApplication>
#include <QPalette>

#include <optional>

#include "platform/seams/seams.h"
#include "platform/windows/app_impl.h"
#include "platform/windows/translations_impl.h"

namespace platform::seams {

// Calls after the first do nothing. QApplication keeps the reference to argc, and the application
// is never deleted, so argc and argv must live until the process ends.
void StartToolkit(int& argc, char** argv)
{
    static QApplication* app = nullptr;
    if (!app) {
        app = new QApplication(argc, argv);
        app->setQuitOnLastWindowClosed(false);
        LoadToolkitTranslations();
        WatchInput(*app);
    }
}

void SetDesktopButtonFace(std::optional<Colour> colour)
{
    // Taken once, at the first call, so that no value restores this palette and colours from
    // earlier calls don't pile up.
    static const QPalette desktop = QApplication::palette();
    QPalette palette = desktop;
    if (colour)
        palette.setColor(QPalette::Button, QColor(RedOf(*colour), GreenOf(*colour), BlueOf(*colour)));
    QApplication::setPalette(palette);
}

}  // namespace platform::seams
