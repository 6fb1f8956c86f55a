// The password prompt of a protected quiz (dialog 129), and the gate's hooks into it.
#pragma once

#include <string>

#include "platform/dialog/dialog.h"

namespace viewer {

class CDlgPs : public dialog::Dialog {
  public:
    explicit CDlgPs(QWidget* parent = nullptr);
    std::u16string m_password;

  protected:
    void DoDataExchange(dialog::DataExchange& dx) override;
};

// Makes the gate ask through CDlgPs and refuse with the message box "wrong password.".
void InstallPasswordDialogs();

}  // namespace viewer
