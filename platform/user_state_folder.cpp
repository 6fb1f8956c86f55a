/*
 * Takes the first usable of two absolute paths and derives the folder from the strings alone,
 * without touching the file system.
 */
#include "platform/user_state_folder.h"

namespace platform {
namespace {

bool IsAbsolute(const char* path) {
    return path != nullptr && path[0] == '/';
}

std::string WithoutTrailingSlashes(std::string path) {
    // Stopping at one character keeps the root folder "/" from becoming empty.
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    return path;
}

}  // namespace

std::string UserStateFolder(const char* xdgStateHome, const char* home) {
    if (IsAbsolute(xdgStateHome)) {
        return WithoutTrailingSlashes(xdgStateHome);
    }
    if (!IsAbsolute(home)) {
        return {};
    }
    std::string folder = WithoutTrailingSlashes(home);
    // Otherwise a home of "/" would give "//.local/state".
    if (folder == "/") {
        folder.clear();
    }
    return folder + "/.local/state";
}

}  // namespace platform
