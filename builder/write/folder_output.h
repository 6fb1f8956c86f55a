// A folder of files that a web host serves as it is: the study app. Each file is replaced
// whole, in the order given, so that the last one can name a version of the others that is
// already in place.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "builder/common/result.h"
#include "builder/write/system_calls.h"

struct FolderFile {
    std::string name;  // one name, no '/'
    std::string bytes;
};

// Writes `files` into the folder at `path`, made (with the permissions of a new folder)
// when nothing is there. The folder must be a real folder of this user's own, not a link
// to one, and each file it replaces a regular file of the user's own: anything else is
// refused before a file is written. Other entries of the folder stay as they are. `shown` names the
// folder in messages, as the user gave it.
Result<> WriteFilesIntoFolder(const std::string& path, std::string_view shown,
                              const std::vector<FolderFile>& files,
                              const SystemCalls& calls = RealSystemCalls());
