/*
 * Shows a message with an OK button, blocking the caller until it is dismissed; while message
 * boxes are captured, it records the text, title and style instead and returns at once.
 */
#include "platform/msgbox.h"

#include <QMessageBox>

#include "platform/seams/seams.h"
#include "platform/types.h"

namespace platform {

void MsgBox(const std::string& text, const std::string& title, int style)
{
    if (seams::detail::MessageBoxesCaptured()) {
        seams::MessageBoxes().push_back({text, title, style});
        return;
    }
    QMessageBox box(style == kMsgBoxExclamation ? QMessageBox::Warning : QMessageBox::NoIcon,
                    QString::fromStdString(title), QString::fromStdString(text), QMessageBox::Ok);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

}  // namespace platform
