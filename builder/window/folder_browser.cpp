/*
 * Lets the user pick a folder and remembers it in the caller's `lastFolder`, which sets where the
 * dialog starts and takes the new choice. The runner between the two steps alone decides how the
 * dialog is answered.
 */
#include "builder/window/folder_browser.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace builder {

std::optional<QString> RunBrowserDialog(QFileDialog& browser) {
    if (browser.exec() != QDialog::Accepted || browser.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return browser.selectedFiles().constFirst();
}

int BrowseCallback(QFileDialog& browser, int message, const std::string& data) {
    if (message == kBrowseInitialized && !data.empty()) {
        browser.setDirectory(QString::fromStdString(data));
    }
    return 0;
}

std::string BrowseFolder(QWidget* owner, std::string& lastFolder,
                         const FolderBrowserRunner& runner) {
    QFileDialog browser(owner, QString::fromLatin1(kFolderBrowserTitle));
    browser.setFileMode(QFileDialog::Directory);
    browser.setOption(QFileDialog::ShowDirsOnly, true);
    // Must come before the runner, which shows the dialog.
    BrowseCallback(browser, kBrowseInitialized, lastFolder);

    if (const std::optional<QString> chosen = runner(browser)) {
        // Only a folder of the file system counts as chosen; anything else gives no path.
        const QFileInfo folder(*chosen);
        // When this fails, `lastFolder` keeps its value, just as after a cancel.
        if (!chosen->isEmpty() && folder.isDir()) {
            lastFolder = QDir::toNativeSeparators(folder.absoluteFilePath()).toStdString();
        }
    }
    return lastFolder;
}

}  // namespace builder
