// The program icon (resource 128).
#pragma once

#include <QIcon>

QIcon ProgramIcon();
