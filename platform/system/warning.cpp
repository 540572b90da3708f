/*
 * Writes the line to standard error after the application's name, or a fixed name when that is
 * empty.
 */
#include "platform/warning.h"

#include <QCoreApplication>

#include <cstdio>

namespace platform {

void Warn(const std::string& line)
{
    const QString name = QCoreApplication::applicationName();
    std::fprintf(stderr, "%s: %s\n", name.isEmpty() ? "tokibako" : qPrintable(name), line.c_str());
}

}  // namespace platform
