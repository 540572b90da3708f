// The time texts of the program set beside the toolkit's own, for a test that compares them.
#include <QLocale>
#include <QString>
#include <QTime>

#include "platform/seams/seams.h"
#include "platform/system/time_format.h"

namespace platform {

namespace seams {
TimeTexts FormatTimeBothWays(const std::string& format, const std::string& localeName, int hour, int minute,
                             int second)
{
    const QLocale locale(QString::fromStdString(localeName));
    const TimeFormat compiled =
        CompileTimeFormat(format, locale.amText().toStdString(), locale.pmText().toStdString());
    const std::string toolkit = locale.toString(QTime(hour, minute, second), QString::fromStdString(format)).toStdString();
    return {compiled.understood ? FormatTime(compiled, hour, minute, second) : toolkit, toolkit};
}

std::string TimeTextFormatIn(const std::string& localeName)
{
    return TimeTextFormat(QLocale(QString::fromStdString(localeName))).toStdString();
}
}  // namespace seams

}  // namespace platform
