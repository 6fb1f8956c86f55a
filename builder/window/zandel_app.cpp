/*
 * Sets the program's identity, passes the command line and start directory to the main window, and
 * runs that window until it closes. The QApplication must exist before InitInstance, which reads
 * the arguments from it.
 */
#include "builder/window/zandel_app.h"

#include <QApplication>
#include <QStringList>
#include <string>
#include <vector>

#include "builder/create_command.h"
#include "builder/window/program_icon.h"
#include "builder/window/zandel_dlg.h"

namespace builder {

const char* const kZandelHelp =
    "usage: Zandel [FOLDER]\n"
    "Turns a folder of quiz files (.sqa) into, inside that folder, one scrambled quiz file\n"
    "e_NAME.sqa, a browser page NAME.html, an e-book NAME.epub and an EPUB book tree epub/;\n"
    "NAME is the folder's name. FOLDER fills the window's folder field; nothing is written before "
    "\"create\".\n"
    "  --help     print this help and exit\n"
    "  --version  print the version and exit\n"
    "Either is taken only as the sole argument; give a folder of that name as ./--help.\n"
    "Without a window: zandel-cli, which also checks a folder (--check), exports its cards\n"
    "(--export anki|apkg|mnemosyne|quizlet|study) and imports decks, Anki packages (.apkg,\n"
    ".colpkg) included (--import). The folder, the outputs and the limits: man Zandel\n";

// Static, so the identity can be set without running the window.
void CZandelApp::ConfigureApplication() {
    QApplication::setApplicationName(QStringLiteral("Zandel"));
    QApplication::setApplicationVersion(QStringLiteral(SQA_VERSION));
    QApplication::setWindowIcon(LoadProgramIcon());
    // Lets the desktop match the window to the program's desktop entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("zandel"));
}

bool CZandelApp::InitInstance() {
    // Before anything else can change it: a relative folder means this one on every create.
    std::string startDirectory = CurrentDirectory();
    // Comes before the dialog is built, so that the name and icon are in place when it shows.
    ConfigureApplication();
    std::vector<std::string> arguments;
    const QStringList commandLine = QApplication::arguments();
    // Starts at 1 to pass over the program's own name: "Zandel quiz" gives the single argument
    // "quiz".
    for (qsizetype i = 1; i < commandLine.size(); ++i) {
        arguments.push_back(commandLine[i].toStdString());
    }
    // Takes over both values; they are not to be used here afterwards.
    CZandelDlg dialog(std::move(arguments), std::move(startDirectory));
    dialog.DoModal();
    // False however the dialog ended; its result is not looked at.
    return false;
}

}  // namespace builder
