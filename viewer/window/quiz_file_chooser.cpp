/*
 * Sets up a file dialog, hands it to a replaceable runner and turns the outcome into a UTF-8 path,
 * or nullopt when nothing was chosen.
 */
#include "viewer/window/quiz_file_chooser.h"

#include <QFileDialog>
#include <QStringList>

namespace viewer {

std::optional<QString> RunQuizFileDialog(QFileDialog& chooser) {
    // Accepting with no selection counts as cancelling, which also keeps constFirst off an empty
    // list.
    if (chooser.exec() != QDialog::Accepted || chooser.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return chooser.selectedFiles().constFirst();
}

std::optional<std::string> ChooseQuizFile(QWidget* owner, const std::string& startFolder,
                                          const QuizFileChooser& chooser) {
    QFileDialog dialog(owner, QString::fromLatin1(kQuizFileChooserTitle));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters({QStringLiteral("Quiz files (*.sqa)"), QStringLiteral("All files (*)")});
    if (!startFolder.empty()) {
        dialog.setDirectory(QString::fromStdString(startFolder));
    }
    const std::optional<QString> chosen = chooser(dialog);
    // A supplied chooser may answer with an empty string, which counts as no choice.
    if (!chosen || chosen->isEmpty()) {
        return std::nullopt;
    }
    return chosen->toStdString();
}

}  // namespace viewer
