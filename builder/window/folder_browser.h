// The folder browser of the builder's window: Qt's folder dialog, opened on the folder
// last chosen in this window.
#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <string>

class QFileDialog;
class QWidget;

namespace builder {

inline constexpr const char* kFolderBrowserTitle = "folder select";

// The one message the browser sends its callback: it is about to show.
inline constexpr int kBrowseInitialized = 1;

// Runs the prepared browser modally and returns the chosen folder, or nothing when the
// user cancelled. The program runs the dialog itself; tests answer in its place.
using FolderBrowserRunner = std::function<std::optional<QString>(QFileDialog& browser)>;

// Runs the real dialog.
std::optional<QString> RunBrowserDialog(QFileDialog& browser);

// Shows the browser with `owner` as its parent, run by `runner`, and returns a copy of
// `lastFolder` (UTF-8, the folder last chosen in the window), which changes only when a
// folder was chosen: a cancelled browser gives back the folder last chosen (empty when
// none was chosen yet).
std::string BrowseFolder(QWidget* owner, std::string& lastFolder,
                         const FolderBrowserRunner& runner);

// On kBrowseInitialized, opens the browser on `data` (the folder last chosen) unless it is
// empty. Returns 0 for every message.
int BrowseCallback(QFileDialog& browser, int message, const std::string& data);

}  // namespace builder
