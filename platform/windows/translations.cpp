#include "platform/windows/translations_impl.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace platform {

void LoadToolkitTranslations()
{
    static QTranslator* toolkit = nullptr;
    if (toolkit || !QCoreApplication::instance())
        return;
    toolkit = new QTranslator(QCoreApplication::instance());
    // qt_ja is the catalogue that brings in the base modules' texts (qtbase_ja).
    if (toolkit->load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qt"), QStringLiteral("_"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(toolkit);
}

}  // namespace platform
