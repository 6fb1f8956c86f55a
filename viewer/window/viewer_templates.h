// The viewer's dialog templates: the main window (102) and the password prompt (129).
#pragma once

#include "platform/dialog/dialog_template.h"
#include "viewer/control_ids.h"

namespace viewer::resources {

extern const dialog::DialogTemplate kMainDialog;
extern const dialog::DialogTemplate kPasswordDialog;

}  // namespace viewer::resources
