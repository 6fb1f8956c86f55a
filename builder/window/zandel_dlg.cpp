#include "builder/window/zandel_dlg.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <algorithm>
#include <utility>

#include "builder/typed_password.h"
#include "builder/window/folder_browser.h"
#include "builder/window/program_icon.h"
#include "builder/window/zandel_template.h"
#include "platform/dialog/data_exchange.h"
#include "platform/dialog/message_box.h"

namespace builder {

namespace {

// Shows that a long create is under way: a busy cursor over a window that takes no input.
class BusyWindow {
  public:
    explicit BusyWindow(QWidget& window) : m_window(window), m_focus(QApplication::focusWidget()) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_window.setEnabled(false);
        // Paint the disabled state and hand the cursor to the display before the work.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    ~BusyWindow() {
        m_window.setEnabled(true);
        // Disabling took the focus away; the keyboard goes back to the control that had it.
        if (m_focus != nullptr) {
            m_focus->setFocus(Qt::OtherFocusReason);
        }
        QApplication::restoreOverrideCursor();
    }
    BusyWindow(const BusyWindow&) = delete;
    BusyWindow& operator=(const BusyWindow&) = delete;

  private:
    QWidget& m_window;
    QPointer<QWidget> m_focus;
};

void WipeSecret(std::string& secret) {
    std::fill(secret.begin(), secret.end(), '\0');
    secret.clear();
}

}  // namespace

CZandelDlg::CZandelDlg(std::vector<std::string> arguments, QWidget* parent)
    : dialog::Dialog(kZandelDialogTemplate, parent),
      m_hIcon(LoadProgramIcon()),
      m_arguments(std::move(arguments)) {
    SetMessageMap({
        {dialog::Notification::kClicked, kBrowseButtonId, [this] { OnBnClickedBrowse(); }},
        {dialog::Notification::kClicked, kCreateButtonId, [this] { OnBnClickedCreate(); }},
        {dialog::Notification::kClicked, kPasswordCheckId, [this] { OnBnClickedPassword(); }},
    });
}

void CZandelDlg::DoDataExchange(dialog::DataExchange& dx) {
    dialog::DDX_Text(dx, kFolderEditId, m_folder);
    dialog::DDX_Text(dx, kPasswordEditId, m_password);
    dialog::DDX_Control(dx, kPasswordEditId, m_passwordEdit);
}

bool CZandelDlg::OnInitDialog() {
    dialog::Dialog::OnInitDialog();
    SetIcon(m_hIcon);
    // "..." says nothing when read aloud.
    GetDlgItem(kBrowseButtonId)->setAccessibleName(QStringLiteral("Choose folder"));
    if (m_arguments.size() == 1) {
        m_folder = m_arguments.front();
        UpdateData(false);
    }
    return true;
}

void CZandelDlg::OnBnClickedPassword() {
    // The check box toggles itself; both start off, so the flag alone keeps them in step.
    g_passwordOn = g_passwordOn == 0 ? 1 : 0;
    m_passwordEdit->setEnabled(g_passwordOn != 0);
}

void CZandelDlg::OnBnClickedBrowse() {
    m_folder = BrowseFolder(this);
    // Writing the members back must not put an earlier password over the one typed since.
    m_password = m_passwordEdit->text().toStdU16String();
    UpdateData(false);
}

CreateResult CZandelDlg::CreateOutputs() {
    UpdateData(true);
    std::string password;
    std::string refusal;
    // The field's text matters only while the option is on; a text the code page cannot
    // hold is then refused before anything is written.
    if (!TypedPasswordToCodePage(m_password, password, refusal) && g_passwordOn == 1)
        return {CreateOutcome::kFailed, std::move(refusal)};
    CreateResult result = RunCreateCommand(m_folder, password);
    WipeSecret(password);
    return result;
}

void CZandelDlg::OnBnClickedCreate() {
    CreateResult result;
    {
        BusyWindow busy(*this);
        result = CreateOutputs();
    }
    dialog::MessageBox(this, QString::fromStdString(result.message));
}

}  // namespace builder
