#include "viewer_app.h"

#include <QApplication>

#include "main_dialog.h"
#include "program_icon.h"

namespace viewer {

CZandelApp theApp;

void CZandelApp::DescribeProgram() {
    QApplication::setApplicationName(QString::fromLatin1(kProgramName));
    QApplication::setApplicationVersion(QString::fromLatin1(kProgramVersion));
    QApplication::setOrganizationName(QString::fromLatin1(kCompanyName));
    QGuiApplication::setDesktopFileName(QStringLiteral("mirvo"));
    QApplication::setWindowIcon(ProgramIcon());
}

bool CZandelApp::InitInstance() {
    // The password prompt may close before the main window opens; that must not end the
    // program. The program ends when InitInstance returns.
    QApplication::setQuitOnLastWindowClosed(false);
    CZandelDlg dialog;
    m_pMainWnd = &dialog;
    dialog.DoModal();
    m_pMainWnd = nullptr;
    return false;
}

}  // namespace viewer
