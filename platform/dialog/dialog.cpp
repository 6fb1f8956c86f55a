/*
 * Builds Qt widgets from a template table and runs the dialog's clicks, keys and closing through
 * one command path. The constructor sets the font first, because control positions and sizes are
 * computed from it. Button clicks, Enter, Escape and the close box lead to SendCommand, which
 * tries the message map before falling back to OnOK or OnCancel. The first data exchange waits for
 * DoModal or Create, since virtual calls made in the base constructor would not reach a subclass's
 * overrides.
 */
#include "platform/dialog/dialog.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QShowEvent>
#include <utility>

#include "platform/dialog/data_exchange.h"
#include "platform/dialog/dialog_font.h"
#include "platform/dialog/drop_down_list.h"
#include "platform/dialog/group_navigation.h"
#include "platform/dialog/native_caption.h"

namespace dialog {

namespace {

// The kind is tested before the style bits, so a label gets no focus policy even if its entry
// carries kTabStop.
Qt::FocusPolicy FocusPolicyFor(const ControlTemplate& control) {
    if (control.kind == ControlKind::kStatic) {
        return Qt::NoFocus;
    }
    // Without a tab stop a control still takes the focus when clicked.
    return (control.styles & kTabStop) != 0 ? Qt::StrongFocus : Qt::ClickFocus;
}

}  // namespace

Dialog::Dialog(const DialogTemplate& dialogTemplate, QWidget* parent) : QDialog(parent) {
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                            Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if ((dialogTemplate.styles & kMinimizeBox) != 0) {
        flags |= Qt::WindowMinimizeButtonHint;
    }
    if ((dialogTemplate.styles & kAppWindow) != 0) {
        // Window types are values within WindowType_Mask, not separate bits: Qt::Dialog already
        // contains Qt::Window, so adding Qt::Window alone would change nothing. The type is
        // cleared first and the hints are kept.
        flags = (flags & ~Qt::WindowType_Mask) | Qt::Window;
    }
    setWindowFlags(flags);
    setFont(DialogFont(dialogTemplate.fontFace, dialogTemplate.fontPointSize));
    // Must follow setFont and precede setFixedSize and BuildControls, which both scale by these
    // units. With an average character width of 6 pixels, 200 units across become 200 * 6 / 4 =
    // 300 pixels.
    m_baseUnits = BaseUnitsForFont(font());
    setFixedSize(HorizontalUnitsToPixels(dialogTemplate.width, m_baseUnits),
                 VerticalUnitsToPixels(dialogTemplate.height, m_baseUnits));
    setWindowTitle(QString::fromUtf8(dialogTemplate.caption));
    BuildControls(dialogTemplate);
}

Dialog::~Dialog() = default;

// Creates the controls in template order. The dialog owns them as their Qt parent; m_controls,
// m_tabStops and m_templateOrder only point to them.
void Dialog::BuildControls(const DialogTemplate& dialogTemplate) {
    QWidget* previousTabStop = nullptr;
    for (const ControlTemplate& control : dialogTemplate.controls) {
        QWidget* widget = CreateControl(control);
        const QRect pixels = DialogUnitsToPixels(
            QRect(control.x, control.y, control.width, control.height), m_baseUnits);
        // DropDownList declares no Q_OBJECT, so qobject_cast cannot pick it out.
        if (auto* list = dynamic_cast<DropDownList*>(widget)) {
            // The template's height includes the dropped-down list.
            widget->setGeometry(pixels.x(), pixels.y(), pixels.width(), list->sizeHint().height());
            // showPopup takes the field and border off this height: 100 pixels with a 20 pixel
            // field leave 78, which is 4 rows of 16.
            list->SetDroppedHeight(pixels.height());
        } else {
            widget->setGeometry(pixels);
        }
        widget->setFocusPolicy(FocusPolicyFor(control));
        widget->setEnabled((control.styles & kDisabled) == 0);
        widget->setHidden((control.styles & kHidden) != 0);
        if ((control.styles & kTabStop) != 0) {
            if (previousTabStop != nullptr) {
                QWidget::setTabOrder(previousTabStop, widget);
            }
            previousTabStop = widget;
            m_tabStops.push_back(widget);
        }
        // Labels and controls without a tab stop are recorded too, because they can start a group
        // and MoveFocusWithinGroup relies on the full template order.
        m_templateOrder.push_back(
            {widget, (control.styles & kGroup) != 0, control.kind == ControlKind::kStatic});
        if (qobject_cast<QAbstractButton*>(widget) != nullptr) {
            widget->installEventFilter(this);
        }
        // Several controls may share kIdStatic, so they stay out of the map. For any other
        // repeated id the last control wins.
        if (control.id != kIdStatic) {
            widget->setObjectName(QStringLiteral("control%1").arg(control.id));
            m_controls[control.id] = widget;
        }
    }
}

QWidget* Dialog::CreateControl(const ControlTemplate& control) {
    const QString text = QString::fromUtf8(control.text);
    const int id = control.id;
    switch (control.kind) {
        case ControlKind::kPushButton:
        case ControlKind::kDefaultPushButton: {
            auto* button = new QPushButton(text, this);
            // Enter is the dialog's to handle (see PressEnter).
            button->setAutoDefault(false);
            // If several entries are default buttons, the last one sets the id; with none,
            // m_defaultButtonId stays kIdOk.
            if (control.kind == ControlKind::kDefaultPushButton) {
                button->setDefault(true);
                m_defaultButtonId = id;
            }
            connect(button, &QPushButton::clicked, this,
                    [this, id] { SendCommand(Notification::kClicked, id); });
            return button;
        }
        case ControlKind::kCheckBox: {
            auto* box = new QCheckBox(text, this);
            // Unlike toggled, clicked is not emitted by setChecked, so filling the box from code
            // does not run its handler.
            connect(box, &QCheckBox::clicked, this,
                    [this, id] { SendCommand(Notification::kClicked, id); });
            return box;
        }
        case ControlKind::kEdit: {
            auto* edit = new QLineEdit(text, this);
            edit->setReadOnly((control.styles & kReadOnly) != 0);
            edit->setFrame((control.styles & kBorder) != 0);
            if ((control.styles & kPassword) != 0) {
                edit->setEchoMode(QLineEdit::Password);
            }
            if ((control.styles & kRightAligned) != 0) {
                edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            }
            // Both bits are masked but only kReadOnly may remain: 8 alone matches, 8 + 16 (with a
            // border) does not.
            if ((control.styles & (kReadOnly | kBorder)) == kReadOnly) {
                // A borderless read-only field reads as a label on the dialog's face.
                QPalette palette = edit->palette();
                palette.setBrush(QPalette::Base, palette.brush(QPalette::Window));
                edit->setPalette(palette);
            }
            return edit;
        }
        case ControlKind::kDropDownList: {
            auto* combo = new DropDownList(this);
            connect(combo, &QComboBox::activated, this,
                    [this, id] { SendCommand(Notification::kSelectionChange, id); });
            return combo;
        }
        case ControlKind::kStatic:
            break;
    }
    auto* label = new QLabel(text, this);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

void Dialog::SetMessageMap(std::vector<MessageMapEntry> entries) {
    m_messageMap = std::move(entries);
}

// The first matching entry wins and replaces the default action: with a click on kIdCancel bound,
// OnCancel runs only if the handler calls it.
void Dialog::SendCommand(Notification event, int id) {
    for (const MessageMapEntry& entry : m_messageMap) {
        if (entry.event == event && entry.controlId == id) {
            entry.handler();
            return;
        }
    }
    // Only clicks have default actions; an unbound selection change from a list with id 1 must not
    // run OnOK.
    if (event != Notification::kClicked) {
        return;
    }
    if (id == kIdOk) {
        OnOK();
    } else if (id == kIdCancel) {
        OnCancel();
    }
}

int Dialog::ShowMessageBox(const QString& text, MessageBoxButtons buttons) {
    return MessageBox(this, text, buttons, m_messageBoxAnswerer);
}

int Dialog::ShowMessageBox(const MessageBoxContent& content, MessageBoxButtons buttons) {
    return MessageBox(this, content, buttons, m_messageBoxAnswerer);
}

void Dialog::SetMessageBoxAnswerer(MessageBoxAnswerer answerer) {
    m_messageBoxAnswerer = std::move(answerer);
}

bool Dialog::OnInitDialog() {
    // An override that skips the base must call UpdateData(false) itself, or the controls keep
    // their template contents.
    UpdateData(false);
    return true;
}

void Dialog::OnOK() {
    // The members are filled before the dialog ends, so the caller can read them as soon as
    // DoModal returns.
    if (UpdateData(true)) {
        EndDialog(kIdOk);
    }
}

void Dialog::OnCancel() {
    EndDialog(kIdCancel);
}

void Dialog::InitialiseOnce() {
    if (m_initialised) {
        return;
    }
    // Set before OnInitDialog runs, so that reaching DoModal or Create from inside it does not
    // initialise a second time.
    m_initialised = true;
    if (!OnInitDialog()) {
        return;
    }
    for (QWidget* widget : m_tabStops) {
        // isVisible would be false for all controls here, as the window is not shown yet; isHidden
        // reports only a control's own state.
        if (!widget->isHidden() && widget->isEnabled()) {
            widget->setFocus(Qt::TabFocusReason);
            break;
        }
    }
}

int Dialog::DoModal() {
    InitialiseOnce();
    return exec();
}

void Dialog::Create() {
    InitialiseOnce();
    show();
}

void Dialog::EndDialog(int result) {
    // done hides the dialog, which closeEvent relies on, and makes exec return the result. kIdOk
    // equals QDialog::Accepted, but kIdCancel is 2 and not Rejected (0), so cancelling emits
    // finished without rejected.
    done(result);
}

bool Dialog::UpdateData(bool saveAndValidate) {
    DataExchange dx(*this, saveAndValidate);
    DoDataExchange(dx);
    return true;
}

QWidget* Dialog::GetDlgItem(int id) const {
    const auto found = m_controls.find(id);
    return found == m_controls.end() ? nullptr : found->second;
}

QString Dialog::GetDlgItemText(int id) const {
    // Null for an unknown id; qobject_cast passes null through, so the result is then an empty
    // string.
    QWidget* widget = GetDlgItem(id);
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        return edit->text();
    }
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        return button->text();
    }
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        return label->text();
    }
    if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        return combo->currentText();
    }
    return {};
}

void Dialog::SetDlgItemText(int id, const QString& text) {
    QWidget* widget = GetDlgItem(id);
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        // setText would clear the undo history and the modified flag even for an identical text.
        if (edit->text() != text) {
            edit->setText(text);
        }
        // Show a long text from its start, as a fresh edit field does.
        edit->setCursorPosition(0);
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        button->setText(text);
    } else if (auto* label = qobject_cast<QLabel*>(widget)) {
        label->setText(text);
    }
}

void Dialog::EnableWindow(int id, bool enable) {
    if (QWidget* widget = GetDlgItem(id)) {
        widget->setEnabled(enable);
    }
}

void Dialog::SetWindowText(const QString& caption) {
    setWindowTitle(caption);
    // Before the native window exists there is nothing to clear; showEvent does it later.
    if (caption.isEmpty() && windowHandle() != nullptr) {
        ClearNativeCaption(*this);
    }
}

void Dialog::SetIcon(const QIcon& icon) {
    setWindowIcon(icon);
}

std::vector<QWidget*> Dialog::TabStops() const {
    return m_tabStops;
}

void Dialog::PressEnter() {
    // A push button with the focus is pressed; otherwise the default button's command runs,
    // hidden or not.
    if (auto* focused = qobject_cast<QPushButton*>(focusWidget());
        focused != nullptr && focused->window() == this && focused->isVisible()) {
        if (focused->isEnabled()) {
            focused->click();
        }
        return;
    }
    // A default id that no control holds gets past this test, so Enter still sends the command;
    // only a disabled button stops it.
    if (QWidget* defaultButton = GetDlgItem(m_defaultButtonId);
        defaultButton != nullptr && !defaultButton->isEnabled()) {
        return;
    }
    SendCommand(Notification::kClicked, m_defaultButtonId);
}

// Receives keys the focused control left unhandled. Enter and Escape return without reaching
// QDialog, whose own handling would otherwise act on them as well.
void Dialog::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            PressEnter();
            return;
        case Qt::Key_Escape:
            SendCommand(Notification::kClicked, kIdCancel);
            return;
        default:
            QDialog::keyPressEvent(event);
    }
}

bool Dialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Alt with an arrow belongs to the system, not to the dialog.
        const bool withAlt = (key->modifiers() & Qt::AltModifier) != 0;
        const int code = key->key();
        if (!withAlt && (code == Qt::Key_Left || code == Qt::Key_Up || code == Qt::Key_Right ||
                         code == Qt::Key_Down)) {
            MoveFocusWithinGroup(watched, code == Qt::Key_Right || code == Qt::Key_Down);
            // Consumed even when the focus stays put, otherwise the button would apply its own
            // arrow key navigation.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void Dialog::MoveFocusWithinGroup(QObject* from, bool forward) {
    std::vector<GroupMember> members;
    std::size_t current = m_templateOrder.size();
    for (const PlacedControl& control : m_templateOrder) {
        if (control.widget == from) {
            // The size before the push is this control's index, so members and m_templateOrder
            // share their indices.
            current = members.size();
        }
        members.push_back({control.startsGroup, !control.isLabel && !control.widget->isHidden() &&
                                                    control.widget->isEnabled()});
    }
    // With groups starting at entries 0 and 3, moving forward from 2 wraps to 0, or to 1 if 0
    // cannot take the focus.
    const std::size_t next = NextInGroup(members, current, forward);
    if (next != current && next < m_templateOrder.size()) {
        m_templateOrder[next].widget->setFocus(forward ? Qt::TabFocusReason
                                                       : Qt::BacktabFocusReason);
    }
}

bool Dialog::event(QEvent* event) {
    // Without a window manager the keyboard would stay with the closed window.
    if (event->type() == QEvent::WindowUnblocked && isVisible()) {
        activateWindow();
    }
    return QDialog::event(event);
}

// Replaces QDialog's direct close, so the message map applies here too. OnCancel ends through
// done, not reject, so this does not call itself.
void Dialog::reject() {
    SendCommand(Notification::kClicked, kIdCancel);
}

void Dialog::closeEvent(QCloseEvent* event) {
    // The close box cancels; a dialog whose cancel does not end it stays open.
    SendCommand(Notification::kClicked, kIdCancel);
    // EndDialog hides the dialog, so one still visible was not ended by its cancel command.
    if (isVisible()) {
        event->ignore();
    } else {
        event->accept();
    }
}

void Dialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (windowTitle().isEmpty()) {
        ClearNativeCaption(*this);
    }
}

}  // namespace dialog
