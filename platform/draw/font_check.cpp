/*
 * Compares the installed font families with a fixed list of Japanese ones and prints a single
 * warning when none of them matches. WarnIfNoJapaneseFont passes the result of
 * InstalledFontFamilies to MissingJapaneseFontLine, which works on the list alone and so can be
 * tried with made-up families.
 */
#include "platform/draw/font_check.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QString>

#include <cstdio>

namespace platform {

std::vector<std::string> InstalledFontFamilies()
{
    // Qt's font database needs the QGuiApplication to exist first.
    std::vector<std::string> families;
    for (const QString& family : QFontDatabase::families())
        families.push_back(family.toStdString());
    return families;
}

std::string MissingJapaneseFontLine(const std::vector<std::string>& installedFamilies)
{
    // Every Japanese family of the fallback chains for the two Gothic fonts.
    static const QStringList japanese = {"Noto Sans Mono CJK JP", "Noto Sans CJK JP", "IPAGothic", "IPAPGothic",
                                         "IPAexGothic", "VL Gothic", "VL PGothic"};
    // One match is enough, whatever its case; an empty list falls through to the message.
    for (const std::string& family : installedFamilies)
        if (japanese.contains(QString::fromStdString(family), Qt::CaseInsensitive))
            return {};
    return "no Japanese font is installed, so Japanese text shows as empty boxes: "
           "install the Debian package fonts-noto-cjk (or fonts-ipafont-gothic)";
}

void WarnIfNoJapaneseFont()
{
    const std::string line = MissingJapaneseFontLine(InstalledFontFamilies());
    if (!line.empty())
        std::fprintf(stderr, "%s: %s\n", qPrintable(QCoreApplication::applicationName()), line.c_str());
}

}  // namespace platform
