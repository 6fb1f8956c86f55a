// Removing a whole folder of the builder's own, as `rm -rf` would, without ever following
// a symbolic link out of it.
#pragma once

#include <string>

#include "builder/write/system_calls.h"

// Removes the entry `name` of the open folder `parent`: a file or link as it is, a folder
// with everything below it. True when it is gone (or was not there).
bool RemoveFolderTree(int parent, const std::string& name,
                      const SystemCalls& calls = RealSystemCalls());
