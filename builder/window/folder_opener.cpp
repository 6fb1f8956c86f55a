/*
 * Passes the folder to the desktop as a local file URL.
 */
#include "builder/window/folder_opener.h"

#include <QDesktopServices>
#include <QUrl>

namespace builder {

bool OpenFolderOnDesktop(const QString& folder) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

}  // namespace builder
