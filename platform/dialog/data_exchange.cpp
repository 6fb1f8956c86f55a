/*
 * Moves values between a dialog's controls and variables, in the direction the DataExchange
 * carries. The two standard string overloads convert and go through the QString one; the index and
 * tick functions look up the widget themselves and leave the value alone when that gives null.
 */
#include "platform/dialog/data_exchange.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>

namespace dialog {

void DDX_Text(DataExchange& dx, int id, QString& value) {
    if (dx.SaveAndValidate()) {
        value = dx.GetDialog().GetDlgItemText(id);
        return;
    }
    dx.GetDialog().SetDlgItemText(id, value);
}

void DDX_Text(DataExchange& dx, int id, std::u16string& value) {
    QString text = QString::fromStdU16String(value);
    DDX_Text(dx, id, text);
    // When filling controls the member is not written back, so the conversion to QString cannot
    // alter it.
    if (dx.SaveAndValidate()) {
        value = text.toStdU16String();
    }
}

void DDX_Text(DataExchange& dx, int id, std::string& utf8Value) {
    QString text = QString::fromStdString(utf8Value);
    DDX_Text(dx, id, text);
    if (dx.SaveAndValidate()) {
        utf8Value = text.toStdString();
    }
}

void DDX_CBIndex(DataExchange& dx, int id, int& index) {
    auto* combo = dx.GetDialog().GetDlgItemAs<QComboBox>(id);
    if (combo == nullptr) {
        return;
    }
    if (dx.SaveAndValidate()) {
        index = combo->currentIndex();
        return;
    }
    // An index outside the list clears the selection: with 3 entries, 3 becomes -1.
    combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
}

void DDX_Check(DataExchange& dx, int id, int& value) {
    auto* button = dx.GetDialog().GetDlgItemAs<QAbstractButton>(id);
    if (button == nullptr) {
        return;
    }
    if (dx.SaveAndValidate()) {
        value = button->isChecked() ? 1 : 0;
        return;
    }
    button->setChecked(value != 0);
}

}  // namespace dialog
