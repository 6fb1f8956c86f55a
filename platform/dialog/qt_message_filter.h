// Keeps Qt's notes about the session environment off standard error, so that what the
// programs print there is their own.
#pragma once

namespace dialog {

// Call before the application object is made: Qt notes a missing XDG_RUNTIME_DIR while
// it starts. Every other message goes on to the handler that was installed before.
void InstallQtMessageFilter();

}  // namespace dialog
