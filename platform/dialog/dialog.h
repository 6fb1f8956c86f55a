// A modal dialog built from a template table: controls addressed by id, a message map
// from (event, control id) to handler, data exchange between members and controls, and
// the desktop's default OK / Cancel handling.
#pragma once

#include <QDialog>
#include <QIcon>
#include <QString>
#include <functional>
#include <map>
#include <vector>

#include "platform/dialog/dialog_template.h"
#include "platform/dialog/dialog_units.h"
#include "platform/dialog/message_box.h"

class QCloseEvent;
class QKeyEvent;
class QShowEvent;

namespace dialog {

class DataExchange;

enum class Notification {
    kClicked,          // a push button or check box was clicked
    kSelectionChange,  // the user chose an entry of a drop-down list
};

struct MessageMapEntry {
    Notification event;
    int controlId;
    std::function<void()> handler;
};

class Dialog : public QDialog {
  public:
    explicit Dialog(const DialogTemplate& dialogTemplate, QWidget* parent = nullptr);
    ~Dialog() override;

    // Initialises the dialog (once) and runs it modally; returns the EndDialog result.
    int DoModal();
    // Initialises the dialog (once) and shows it without a modal loop of its own.
    void Create();
    void EndDialog(int result);

    // true: controls -> members; false: members -> controls.
    bool UpdateData(bool saveAndValidate = true);

    // Null for an id the template does not hold.
    QWidget* GetDlgItem(int id) const;
    template <class Widget>
    Widget* GetDlgItemAs(int id) const {
        return qobject_cast<Widget*>(GetDlgItem(id));
    }
    QString GetDlgItemText(int id) const;
    void SetDlgItemText(int id, const QString& text);
    void EnableWindow(int id, bool enable);
    // The caption; an empty one stays empty (no program name put in its place).
    void SetWindowText(const QString& caption);
    void SetIcon(const QIcon& icon);

    const DialogBaseUnits& BaseUnits() const { return m_baseUnits; }
    // The controls that Tab visits, in order.
    std::vector<QWidget*> TabStops() const;

    // Runs what the message map binds to (event, id); unbound clicks of ids 1 and 2 run
    // OnOK and OnCancel. Enter, Escape and the close box arrive here as clicks.
    void SendCommand(Notification event, int id);

    // The message boxes of this dialog: MessageBox with this dialog as their parent, each
    // answered by `answerer` while one is set (tests hand one in before the dialog runs).
    int ShowMessageBox(const QString& text, MessageBoxButtons buttons = MessageBoxButtons::kOk);
    int ShowMessageBox(const MessageBoxContent& content,
                       MessageBoxButtons buttons = MessageBoxButtons::kOk);
    void SetMessageBoxAnswerer(MessageBoxAnswerer answerer);
    const MessageBoxAnswerer& messageBoxAnswerer() const { return m_messageBoxAnswerer; }

  protected:
    virtual void DoDataExchange(DataExchange&) {}
    // The base runs the first data exchange. true: the first tab stop gets the focus.
    virtual bool OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    void SetMessageMap(std::vector<MessageMapEntry> entries);

    void keyPressEvent(QKeyEvent* event) override;
    // Arrow keys on the dialog's buttons move the focus within their group.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // Takes the keyboard back when a box or dialog that blocked this one closes.
    bool event(QEvent* event) override;
    void reject() override;

  private:
    void BuildControls(const DialogTemplate& dialogTemplate);
    QWidget* CreateControl(const ControlTemplate& control);
    void InitialiseOnce();
    void PressEnter();
    void MoveFocusWithinGroup(QObject* from, bool forward);

    struct PlacedControl {
        QWidget* widget;
        bool startsGroup;
        bool isLabel;
    };

    DialogBaseUnits m_baseUnits;
    std::map<int, QWidget*> m_controls;
    std::vector<QWidget*> m_tabStops;
    std::vector<PlacedControl> m_templateOrder;
    std::vector<MessageMapEntry> m_messageMap;
    int m_defaultButtonId = kIdOk;
    bool m_initialised = false;
    MessageBoxAnswerer m_messageBoxAnswerer;
};

}  // namespace dialog
