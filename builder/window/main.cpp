/*
 * Answers a sole information request before any QApplication exists; otherwise sets up Qt and runs
 * the builder's main window, returning 0 either way.
 */
#include <QApplication>
#include <iostream>

#include "builder/window/zandel_app.h"
#include "platform/dialog/qt_message_filter.h"
#include "platform/info_request.h"

int main(int argc, char** argv) {
    if (platform::AnswerSoleInfoRequest(argc, argv, {"Zandel", SQA_VERSION, builder::kZandelHelp},
                                        std::cout)) {
        return 0;
    }
    dialog::InstallQtMessageFilter();
    QApplication application(argc, argv);
    builder::CZandelApp program;
    program.InitInstance();
    return 0;
}
