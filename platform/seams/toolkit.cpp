// The toolkit started for tests, without a program running in it.
#include <QApplication>

#include "platform/seams/seams.h"
#include "platform/windows/app_impl.h"
#include "platform/windows/translations_impl.h"

namespace platform::seams {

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

}  // namespace platform::seams
