/*
 * Resolves paths with realpath and compares the results as text to tell whether one lies below the
 * other.
 */
#include "platform/folder_bounds.h"

#include <sys/stat.h>

#include <cstdlib>
#include <memory>

namespace platform {

std::string RealPath(const std::string& path) {
    const std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr),
                                                           &std::free);
    return real ? std::string(real.get()) : std::string();
}

bool LeadsInsideFolder(const std::string& path, const std::string& realFolder) {
    const std::string target = RealPath(path);
    if (realFolder.empty() || target.size() <= realFolder.size() ||
        !target.starts_with(realFolder)) {
        return false;
    }
    // The longer target makes the index valid. The '/' keeps "/a/settings" out of "/a/set"; the
    // root "/" already ends with one.
    return realFolder.back() == '/' || target[realFolder.size()] == '/';
}

bool IsSymbolicLink(const std::string& path) {
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode);
}

}  // namespace platform
