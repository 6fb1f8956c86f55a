#include "zandel_app.h"

#include <QApplication>
#include <QStringList>
#include <string>
#include <vector>

#include "program_icon.h"
#include "zandel_dlg.h"

namespace builder {

void CZandelApp::ConfigureApplication() {
    QApplication::setApplicationName(QStringLiteral("Zandel"));
    QApplication::setApplicationVersion(QStringLiteral(SQA_VERSION));
    QApplication::setWindowIcon(LoadProgramIcon());
}

bool CZandelApp::InitInstance() {
    ConfigureApplication();
    std::vector<std::string> arguments;
    const QStringList commandLine = QApplication::arguments();
    for (qsizetype i = 1; i < commandLine.size(); ++i) {
        arguments.push_back(commandLine[i].toStdString());
    }
    CZandelDlg dialog(std::move(arguments));
    dialog.DoModal();
    return false;
}

}  // namespace builder
