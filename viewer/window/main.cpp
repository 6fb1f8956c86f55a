#include <QApplication>
#include <iostream>
#include <string>
#include <vector>

#include "platform/dialog/qt_message_filter.h"
#include "platform/info_request.h"
#include "viewer/window/viewer_app.h"

int main(int argc, char** argv) {
    if (platform::AnswerSoleInfoRequest(
            argc, argv, {viewer::kProgramName, SQA_VERSION, viewer::kProgramHelp}, std::cout)) {
        return 0;
    }
    dialog::InstallQtMessageFilter();
    QApplication application(argc, argv);
    viewer::CZandelApp::DescribeProgram();
    // Qt has taken its own options out of argv; the rest are the program's.
    viewer::CZandelApp program;
    program.InitInstance(std::vector<std::string>(argv + 1, argv + argc));
    return 0;
}
