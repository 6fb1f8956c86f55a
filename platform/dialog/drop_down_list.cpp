#include "drop_down_list.h"

#include <QAbstractItemView>
#include <algorithm>

namespace dialog {

namespace {

// The list's own border, one pixel above and below its rows.
constexpr int kListBorderPixels = 2;

}  // namespace

DropDownList::DropDownList(QWidget* parent) : QComboBox(parent) {
    setEditable(false);
    // Some styles open the list over the field, as tall as the screen allows; a dialog's
    // list drops below its field and stays as tall as its template says.
    setStyleSheet(QStringLiteral("QComboBox { combobox-popup: 0; }"));
}

void DropDownList::showPopup() {
    if (m_droppedHeight > 0) {
        const int rowHeight = std::max(1, view()->sizeHintForRow(0));
        const int listHeight = m_droppedHeight - height() - kListBorderPixels;
        setMaxVisibleItems(std::max(1, listHeight / rowHeight));
    }
    QComboBox::showPopup();
}

}  // namespace dialog
