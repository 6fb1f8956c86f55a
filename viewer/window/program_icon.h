// The program icon (resource 128).
#pragma once

#include <QIcon>

namespace viewer {

QIcon ProgramIcon();

}  // namespace viewer
