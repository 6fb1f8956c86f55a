/*
 * Gives the application its identity and runs the main dialog for the life of the program.
 * DescribeProgram sets application-wide properties, while InitInstance blocks in DoModal until the
 * window closes and then returns false. Code that runs during that call can reach the dialog
 * through m_pMainWnd.
 */
#include "viewer/window/viewer_app.h"

#include <QApplication>
#include <utility>

#include "viewer/window/main_dialog.h"
#include "viewer/window/program_icon.h"

namespace viewer {

const char* const kProgramHelp =
    "usage: Mirvo [QUIZ-FILE]\n"
    "Drills the cards of a quiz file (.sqa). Without QUIZ-FILE it opens the first .sqa file\n"
    "in the program's own folder, or offers to choose one; a quiz file dropped on the\n"
    "window opens too.\n"
    "  --help     print this help and exit\n"
    "  --version  print the version and exit\n"
    "Either is taken only as the sole argument; open a file of that name as ./--help.\n"
    "Accepted passwords are remembered in $XDG_STATE_HOME/mirvo/Mirvops\n"
    "(~/.local/state/mirvo/Mirvops by default); delete that file to forget them.\n"
    "Keys, buttons, the quiz file and its limits: man Mirvo\n";

void CZandelApp::DescribeProgram() {
    QApplication::setApplicationName(QString::fromLatin1(kProgramName));
    QApplication::setApplicationVersion(QStringLiteral(SQA_VERSION));
    QApplication::setOrganizationName(QString::fromLatin1(kCompanyName));
    QGuiApplication::setDesktopFileName(QStringLiteral("mirvo"));
    QApplication::setWindowIcon(ProgramIcon());
}

bool CZandelApp::InitInstance(std::vector<std::string> arguments) {
    // The password prompt may close before the main window opens; that must not end the
    // program. The program ends when InitInstance returns.
    QApplication::setQuitOnLastWindowClosed(false);
    // The arguments are moved into the startup data, so they must not be read after this line.
    CZandelDlg dialog(QuizStartup{std::move(arguments), {}, {}});
    // The dialog lives in this stack frame, so the pointer is cleared below before the dialog is
    // destroyed.
    m_pMainWnd = &dialog;
    dialog.DoModal();
    m_pMainWnd = nullptr;
    return false;
}

}  // namespace viewer
