#include "builder/window/zandel_dlg.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <utility>

#include <openssl/crypto.h>

#include "builder/common/message_text.h"
#include "builder/pipeline/typed_password.h"
#include "builder/window/create_message.h"
#include "builder/window/create_runner.h"
#include "builder/window/home_folder.h"
#include "builder/window/program_icon.h"
#include "builder/window/zandel_template.h"
#include "platform/dialog/data_exchange.h"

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
    OPENSSL_cleanse(secret.data(), secret.size());
    secret.clear();
}

}  // namespace

CZandelDlg::CZandelDlg(std::vector<std::string> arguments, std::string startDirectory,
                       QWidget* parent)
    : dialog::Dialog(kZandelDialogTemplate, parent),
      m_hIcon(LoadProgramIcon()),
      m_arguments(std::move(arguments)),
      m_startDirectory(std::move(startDirectory)) {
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
    m_passwordOn = !m_passwordOn;
    m_passwordEdit->setEnabled(m_passwordOn);
}

void CZandelDlg::SetFolderBrowserRunner(FolderBrowserRunner runner) {
    m_folderBrowserRunner = runner ? std::move(runner) : FolderBrowserRunner(RunBrowserDialog);
}

void CZandelDlg::OnBnClickedBrowse() {
    m_folder = BrowseFolder(this, m_lastFolder, m_folderBrowserRunner);
    // Writing the members back must not put an earlier password over the one typed since.
    m_password = m_passwordEdit->text().toStdU16String();
    UpdateData(false);
}

void CZandelDlg::SetFolderOpener(FolderOpener opener) {
    m_folderOpener = opener ? std::move(opener) : FolderOpener(OpenFolderOnDesktop);
}

CreateRequest CZandelDlg::Request() {
    UpdateData(true);
    // No shell reads the field: "~" is the home folder here as it is on a command line.
    return {m_startDirectory, WithHomeFolder(m_folder, HomeFolder()), {}};
}

CreateResult CZandelDlg::CreateOutputs(CreateRequest request) {
    // The field's text matters only while the option is on; a text the code page cannot
    // hold is then refused before anything is written.
    if (m_passwordOn) {
        std::string refusal;
        if (!TypedPasswordToCodePage(m_password, request.passwordLine, refusal))
            return {CreateOutcome::kFailed, std::move(refusal)};
    }
    CreateResult result = RunCreateWhileResponsive(*this, [&request](const CreateWaiting& waiting) {
        return RunCreateCommand(request, waiting, EarlierTreeRemoval::kAfterReturning);
    });
    WipeSecret(request.passwordLine);
    return result;
}

void CZandelDlg::OnBnClickedCreate() {
    CreateResult result;
    dialog::MessageBoxContent message;
    {
        BusyWindow busy(*this);
        const CreateRequest request = Request();
        result = CreateOutputs(request);
        message = CreateMessage(result, request);
    }
    if (ShowMessageBox(message) == dialog::kIdAction)
        OpenCreatedFolder(result.folder);
}

void CZandelDlg::OpenCreatedFolder(const std::string& folder) {
    if (!m_folderOpener(QString::fromStdString(folder))) {
        ShowMessageBox(QString::fromStdString(
            CannotMessage("open", folder, "the desktop has no program that shows folders")));
    }
}

}  // namespace builder
