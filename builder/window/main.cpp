#include <QApplication>

#include "zandel_app.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    CZandelApp program;
    program.InitInstance();
    return 0;
}
