// Dialog data exchange: one call per (control, member) pair moves a value one way or the
// other, as the transfer direction says.
#pragma once

#include <QString>
#include <string>

#include "platform/dialog/dialog.h"

namespace dialog {

class DataExchange {
  public:
    DataExchange(Dialog& dialog, bool saveAndValidate)
        : m_dialog(dialog), m_saveAndValidate(saveAndValidate) {}
    Dialog& GetDialog() const { return m_dialog; }
    // true: controls -> members.
    bool SaveAndValidate() const { return m_saveAndValidate; }

  private:
    Dialog& m_dialog;
    bool m_saveAndValidate;
};

void DDX_Text(DataExchange& dx, int id, QString& value);
void DDX_Text(DataExchange& dx, int id, std::u16string& value);
void DDX_Text(DataExchange& dx, int id, std::string& utf8Value);
// Zero-based index of the selected entry; -1 when none.
void DDX_CBIndex(DataExchange& dx, int id, int& index);
// 1 ticked, 0 not.
void DDX_Check(DataExchange& dx, int id, int& value);

// Attaches the control to the member on the first exchange.
template <class Widget>
void DDX_Control(DataExchange& dx, int id, Widget*& control) {
    if (control == nullptr) {
        control = dx.GetDialog().template GetDlgItemAs<Widget>(id);
    }
}

}  // namespace dialog
