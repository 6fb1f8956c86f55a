// The builder's main window: the source folder, the password option and "create".
#pragma once

#include <QIcon>
#include <string>
#include <vector>

#include "builder/create_command.h"
#include "builder/window/folder_browser.h"
#include "builder/window/folder_opener.h"
#include "platform/dialog/dialog.h"

class QLineEdit;

namespace builder {

class CZandelDlg : public dialog::Dialog {
  public:
    // `arguments`: the command line after the program's name. `startDirectory`: the
    // directory the program started in, from which a relative folder is read.
    CZandelDlg(std::vector<std::string> arguments, std::string startDirectory,
               QWidget* parent = nullptr);

    QIcon m_hIcon;
    bool m_passwordOn = false;  // the password option: the typed password is written
    std::string m_folder;       // UTF-8
    std::u16string m_password;  // converted to the legacy code page only when written
    QLineEdit* m_passwordEdit = nullptr;

    // Replaces how the folder browser is run (tests answer in the user's place); an empty
    // runner restores the real dialog.
    void SetFolderBrowserRunner(FolderBrowserRunner runner);
    // The folder last chosen in the browser (UTF-8); empty until one is chosen.
    const std::string& lastFolder() const { return m_lastFolder; }
    // Replaces how a created folder is opened (tests answer in the desktop's place); an
    // empty opener restores the desktop's.
    void SetFolderOpener(FolderOpener opener);

  protected:
    void DoDataExchange(dialog::DataExchange& dx) override;
    bool OnInitDialog() override;

  private:
    void OnBnClickedBrowse();
    void OnBnClickedCreate();
    void OnBnClickedPassword();
    CreateResult CreateOutputs(CreateRequest request);
    CreateRequest Request();
    void OpenCreatedFolder(const std::string& folder);

    std::vector<std::string> m_arguments;
    std::string m_startDirectory;
    std::string m_lastFolder;
    FolderBrowserRunner m_folderBrowserRunner = RunBrowserDialog;
    FolderOpener m_folderOpener = OpenFolderOnDesktop;
};

}  // namespace builder
