// The builder's program icon, resource 128.
#pragma once

#include <QIcon>

QIcon LoadProgramIcon();
