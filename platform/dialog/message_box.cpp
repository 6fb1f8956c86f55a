/*
 * Asks the user a question in a message box and returns the answer as a command id. When an
 * answerer is set, it receives the caption, content and buttons, and its return value is passed on
 * with no box created. The plain text overload wraps its string and takes the same path.
 */
#include "platform/dialog/message_box.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>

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

// Cancel and any value not listed count as kIdCancel.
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

int MessageBox(QWidget* parent, const MessageBoxContent& content, MessageBoxButtons buttons,
               const MessageBoxAnswerer& answerer) {
    const QString caption = QCoreApplication::applicationName();
    if (answerer) {
        return answerer(ShownMessageBox{caption, content, buttons});
    }
    QMessageBox box(QMessageBox::NoIcon, caption, content.text, StandardButtonsFor(buttons),
                    parent);
    // An empty detail adds no text to the box.
    box.setInformativeText(content.detail);
    const QPushButton* action = nullptr;
    if (!content.action.isEmpty()) {
        action = box.addButton(content.action, QMessageBox::ActionRole);
        // The offer is taken only when asked for: Enter and Escape still close the box.
        if (buttons == MessageBoxButtons::kOk) {
            box.setDefaultButton(QMessageBox::Ok);
            box.setEscapeButton(QMessageBox::Ok);
        }
    }
    const int pressed = box.exec();
    // The action button is compared by pointer first, because exec returns no standard button
    // value for a custom button and CommandIdFor would turn it into kIdCancel.
    return action != nullptr && box.clickedButton() == action ? kIdAction : CommandIdFor(pressed);
}

int MessageBox(QWidget* parent, const QString& text, MessageBoxButtons buttons,
               const MessageBoxAnswerer& answerer) {
    return MessageBox(parent, MessageBoxContent{text, {}, {}}, buttons, answerer);
}

}  // namespace dialog
