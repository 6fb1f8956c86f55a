// The builder's program icon, resource 128.
#pragma once

#include <QIcon>

namespace builder {

QIcon LoadProgramIcon();

}  // namespace builder
