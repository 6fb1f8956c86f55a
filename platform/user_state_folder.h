// Where a program keeps what it carries from one run to the next for the user who runs it.
#pragma once

#include <string>

namespace platform {

// The user's state folder: XDG_STATE_HOME, or else HOME followed by "/.local/state", as
// the two variables' values are given (null when unset). A relative or empty value counts
// as unset, as the desktop's base-directory rules say; empty when neither is usable.
std::string UserStateFolder(const char* xdgStateHome, const char* home);

}  // namespace platform
