// Shows a folder in the desktop's file manager, after "Created.".
#pragma once

#include <QString>
#include <functional>

namespace builder {

// Opens `folder`; false when nothing could show it. The program asks the desktop; tests
// answer in its place.
using FolderOpener = std::function<bool(const QString& folder)>;

// The desktop's default program for folders, started without a shell.
bool OpenFolderOnDesktop(const QString& folder);

}  // namespace builder
