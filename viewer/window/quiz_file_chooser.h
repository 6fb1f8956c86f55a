// The file dialog in which the user chooses a quiz file when the viewer has none open.
#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <string>

class QFileDialog;
class QWidget;

namespace viewer {

inline constexpr const char* kQuizFileChooserTitle = "Choose a quiz file";

// Runs the prepared dialog modally and returns the chosen file, or nothing when the user
// cancelled. The program runs the dialog itself; tests answer in its place.
using QuizFileChooser = std::function<std::optional<QString>(QFileDialog& chooser)>;

// Runs the real dialog.
std::optional<QString> RunQuizFileDialog(QFileDialog& chooser);

// Shows the dialog, opened on `startFolder` (UTF-8; empty: the dialog's own default) and
// listing quiz files (.sqa) first, and returns the chosen file (UTF-8).
std::optional<std::string> ChooseQuizFile(QWidget* owner, const std::string& startFolder,
                                          const QuizFileChooser& chooser);

}  // namespace viewer
