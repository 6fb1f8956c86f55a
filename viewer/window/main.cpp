#include <QApplication>
#include <string>
#include <vector>

#include "qt_message_filter.h"
#include "quiz_startup.h"
#include "viewer_app.h"

int main(int argc, char** argv) {
    dialog::InstallQtMessageFilter();
    QApplication application(argc, argv);
    viewer::CZandelApp::DescribeProgram();
    // Qt has taken its own options out of argv; the rest are the program's.
    SetStartupArguments(std::vector<std::string>(argv + 1, argv + argc));
    viewer::theApp.InitInstance();
    return 0;
}
