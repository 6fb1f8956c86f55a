#include "platform/dialog/drop_down_list.h"

#include <QAbstractItemView>
#include <QKeyEvent>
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

void DropDownList::keyPressEvent(QKeyEvent* event) {
    const bool withAlt = (event->modifiers() & Qt::AltModifier) != 0;
    switch (event->key()) {
        case Qt::Key_Space:
            event->accept();
            return;
        case Qt::Key_Up:
            if (withAlt) {
                showPopup();
                return;
            }
            break;
        case Qt::Key_Left:
        case Qt::Key_Right:
            if (!withAlt) {
                QKeyEvent asUpOrDown(event->type(),
                                     event->key() == Qt::Key_Left ? Qt::Key_Up : Qt::Key_Down,
                                     event->modifiers(), event->text(), event->isAutoRepeat());
                QComboBox::keyPressEvent(&asUpOrDown);
                event->setAccepted(asUpOrDown.isAccepted());
                return;
            }
            break;
        default:
            break;
    }
    QComboBox::keyPressEvent(event);
}

}  // namespace dialog
