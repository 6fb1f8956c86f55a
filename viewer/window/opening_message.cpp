/*
 * Turns an opening that failed into what the user meets next: the text of the message box and the
 * folder for the file dialog. Both treat a file that was tried and not loaded apart from a search
 * that found none.
 */
#include "viewer/window/opening_message.h"

#include <QFileInfo>

#include "viewer/printable.h"

namespace viewer {

dialog::MessageBoxContent NotOpenedMessage(const QuizOpening& opening) {
    const QString offer = QString::fromUtf8(kChooseQuizFileLabel);
    if (opening.kind == QuizOpening::Kind::kNotLoaded) {
        return {QString::fromStdString(NotLoadedSentence(opening) + "."),
                QStringLiteral("Choose another quiz file, or drop one (.sqa) on the window."),
                offer};
    }
    const QString given = QStringLiteral("No quiz file was given");
    // The path is empty when the program's folder is unknown, so none is named.
    const QString searched =
        opening.path.empty()
            ? given + QStringLiteral(".")
            : given + QStringLiteral(", and the program's folder \"%1\" holds none.")
                          .arg(QString::fromStdString(Printable(opening.path)));
    return {QStringLiteral("No quiz file to open."),
            searched + QStringLiteral(" Choose one, or drop a quiz file (.sqa) on the window."),
            offer};
}

std::string ChooserFolderAfter(const QuizOpening& opening) {
    if (opening.kind != QuizOpening::Kind::kNotLoaded || opening.path.empty()) {
        return {};
    }
    const QFileInfo tried(QString::fromStdString(opening.path));
    // For "/quizzes/a.sqa" this gives "/quizzes"; a path that is itself a folder is kept, not
    // replaced by its parent.
    return (tried.isDir() ? tried.absoluteFilePath() : tried.absolutePath()).toStdString();
}

}  // namespace viewer
