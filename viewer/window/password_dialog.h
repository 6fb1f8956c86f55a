// The password prompt of a protected quiz (dialog 129), and the gate's hooks into it.
#pragma once

#include <string>

#include "platform/dialog/dialog.h"
#include "viewer/password_gate.h"

namespace viewer {

class CDlgPs : public dialog::Dialog {
  public:
    explicit CDlgPs(QWidget* parent = nullptr);
    std::u16string m_password;

  protected:
    void DoDataExchange(dialog::DataExchange& dx) override;
};

// `given`, with what it leaves empty filled in by the window's own dialogs: the gate asks
// through CDlgPs and refuses with the message box "wrong password.", answered as
// `owner`'s message boxes are.
PasswordDialogs PasswordDialogsOf(const dialog::Dialog& owner, PasswordDialogs given);

}  // namespace viewer
