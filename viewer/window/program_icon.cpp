/*
 * Loads the icon from the Qt resources built into the program.
 */
#include "viewer/window/program_icon.h"

namespace viewer {

QIcon ProgramIcon() {
    return QIcon(QStringLiteral(":/icons/128/mirvo.png"));
}

}  // namespace viewer
