// Whether a path, followed to its end, stays inside a folder: folders come from strangers,
// and a link in one may lead to any file of the user's.
#pragma once

#include <string>

namespace platform {

// `path` with every link followed and "." and ".." resolved (realpath); empty when it
// cannot be resolved.
std::string RealPath(const std::string& path);

// Whether what `path` leads to, at the end of every link, lies below `realFolder` (a
// folder as RealPath gives it), compared as paths up to a '/'. A path that cannot be
// resolved, or an empty `realFolder`, lies nowhere.
bool LeadsInsideFolder(const std::string& path, const std::string& realFolder);

// Whether `path` itself (its last component) is a symbolic link.
bool IsSymbolicLink(const std::string& path);

}  // namespace platform
