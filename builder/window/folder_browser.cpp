/*
 * Lets the user pick a folder and remembers it in g_lastFolder, which both opens the next browser
 * and is the return value. The dialog is prepared first and then handed to a replaceable runner.
 */
#include "builder/window/folder_browser.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <utility>

namespace builder {

std::string g_lastFolder;

namespace {

std::optional<QString> RunBrowserDialog(QFileDialog& browser) {
    if (browser.exec() != QDialog::Accepted || browser.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return browser.selectedFiles().constFirst();
}

// The static is built on first use, so a runner can be set at any time, even during static
// initialisation elsewhere.
FolderBrowserRunner& BrowserRunner() {
    static FolderBrowserRunner runner = RunBrowserDialog;
    return runner;
}

}  // namespace

void SetFolderBrowserRunner(FolderBrowserRunner runner) {
    // An empty std::function would throw when called, so the real dialog takes its place.
    BrowserRunner() = runner ? std::move(runner) : FolderBrowserRunner(RunBrowserDialog);
}

int BrowseCallback(QFileDialog& browser, int message, const std::string& data) {
    if (message == kBrowseInitialized && !data.empty()) {
        browser.setDirectory(QString::fromStdString(data));
    }
    return 0;
}

std::string BrowseFolder(QWidget* owner) {
    QFileDialog browser(owner, QString::fromLatin1(kFolderBrowserTitle));
    browser.setFileMode(QFileDialog::Directory);
    browser.setOption(QFileDialog::ShowDirsOnly, true);
    BrowseCallback(browser, kBrowseInitialized, g_lastFolder);

    if (const std::optional<QString> chosen = BrowserRunner()(browser)) {
        // Only a folder of the file system counts as chosen; anything else gives no path.
        const QFileInfo folder(*chosen);
        // An empty path is tested apart from isDir, and a rejected choice leaves g_lastFolder as
        // it was.
        if (!chosen->isEmpty() && folder.isDir()) {
            g_lastFolder = QDir::toNativeSeparators(folder.absoluteFilePath()).toStdString();
        }
    }
    return g_lastFolder;
}

}  // namespace builder
