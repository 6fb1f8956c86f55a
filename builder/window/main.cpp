#include <QApplication>

#include "qt_message_filter.h"
#include "zandel_app.h"

int main(int argc, char** argv) {
    dialog::InstallQtMessageFilter();
    QApplication application(argc, argv);
    builder::CZandelApp program;
    program.InitInstance();
    return 0;
}
