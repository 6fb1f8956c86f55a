#include "platform/dialog/message_box.h"

#include <QCoreApplication>
#include <QMessageBox>

#include "platform/dialog/dialog_template.h"

namespace dialog {

namespace {

QMessageBox::StandardButtons StandardButtonsFor(MessageBoxButtons buttons) {
    switch (buttons) {
        case MessageBoxButtons::kOkCancel:
            return QMessageBox::Ok | QMessageBox::Cancel;
        case MessageBoxButtons::kYesNo:
            return QMessageBox::Yes | QMessageBox::No;
        case MessageBoxButtons::kOk:
            break;
    }
    return QMessageBox::Ok;
}

int CommandIdFor(int standardButton) {
    switch (standardButton) {
        case QMessageBox::Ok:
            return kIdOk;
        case QMessageBox::Yes:
            return kIdYes;
        case QMessageBox::No:
            return kIdNo;
        default:
            return kIdCancel;
    }
}

}  // namespace

int MessageBox(QWidget* parent, const QString& text, MessageBoxButtons buttons,
               const MessageBoxAnswerer& answerer) {
    const QString caption = QCoreApplication::applicationName();
    if (answerer) {
        return answerer(caption, text);
    }
    QMessageBox box(QMessageBox::NoIcon, caption, text, StandardButtonsFor(buttons), parent);
    return CommandIdFor(box.exec());
}

}  // namespace dialog
