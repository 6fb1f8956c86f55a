// The "~" of a typed folder: the window has no shell to expand it.
#pragma once

#include <string>

namespace builder {

// `folderText` with a leading "~" (alone or before a '/') replaced by `home`, as a shell
// would; any other text, "~name" among them, as it is. An empty `home` replaces nothing.
std::string WithHomeFolder(const std::string& folderText, const std::string& home);

// The user's home folder: HOME when it is an absolute path, else the user's entry in the
// password database; empty when neither gives one.
std::string HomeFolder();

}  // namespace builder
