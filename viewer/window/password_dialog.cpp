/*
 * Gives the password gate its two dialogs as stored functions. Each request builds a new prompt,
 * runs it modally and returns the text it collected, so no password carries over from one prompt
 * to the next.
 */
#include "viewer/window/password_dialog.h"

#include "platform/dialog/data_exchange.h"
#include "platform/dialog/message_box.h"
#include "viewer/password_gate.h"
#include "viewer/window/viewer_templates.h"

namespace viewer {

CDlgPs::CDlgPs(QWidget* parent) : dialog::Dialog(resources::kPasswordDialog, parent) {
    SetMessageMap({
        {dialog::Notification::kClicked, dialog::kIdOk,
         [this] {
             // Copies the field into m_password, and must come before OnOK closes the dialog.
             UpdateData(true);
             OnOK();
         }},
    });
}

void CDlgPs::DoDataExchange(dialog::DataExchange& dx) {
    dialog::DDX_Text(dx, resources::kPasswordField, m_password);
}

void InstallPasswordDialogs() {
    SetPasswordPrompt([] {
        CDlgPs prompt;
        prompt.DoModal();
        return prompt.m_password;
    });
    SetWrongPasswordNotice([] { dialog::MessageBox(nullptr, QStringLiteral("wrong password.")); });
}

}  // namespace viewer
