#include "program_icon.h"

QIcon ProgramIcon() {
    return QIcon(QStringLiteral(":/icons/128/mirvo.png"));
}
