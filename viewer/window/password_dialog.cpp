/*
 * OK copies the field into m_password, and the default prompt hook reads that member once DoModal
 * returns; hooks the caller has already set are kept.
 */
#include "viewer/window/password_dialog.h"

#include "platform/dialog/data_exchange.h"
#include "platform/dialog/message_box.h"
#include "viewer/window/viewer_templates.h"

namespace viewer {

CDlgPs::CDlgPs(QWidget* parent) : dialog::Dialog(resources::kPasswordDialog, parent) {
    SetMessageMap({
        {dialog::Notification::kClicked, dialog::kIdOk,
         [this] {
             UpdateData(true);
             OnOK();
         }},
    });
}

void CDlgPs::DoDataExchange(dialog::DataExchange& dx) {
    dialog::DDX_Text(dx, resources::kPasswordField, m_password);
}

// The default notice holds a reference to owner, so the returned hooks must not outlive that
// dialog.
PasswordDialogs PasswordDialogsOf(const dialog::Dialog& owner, PasswordDialogs given) {
    if (!given.prompt) {
        given.prompt = [] {
            CDlgPs prompt;
            // The result of DoModal is not checked: closing without OK leaves m_password empty in
            // this fresh prompt.
            prompt.DoModal();
            return prompt.m_password;
        };
    }
    if (!given.wrongPasswordNotice) {
        // No parent: the box shows before the main window does.
        given.wrongPasswordNotice = [&owner] {
            dialog::MessageBox(nullptr, QStringLiteral("wrong password."),
                               dialog::MessageBoxButtons::kOk, owner.messageBoxAnswerer());
        };
    }
    return given;
}

}  // namespace viewer
