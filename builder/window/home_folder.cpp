/*
 * Expands a leading "~" in a typed folder and finds the home folder to put there.
 */
#include "builder/window/home_folder.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace builder {

std::string WithHomeFolder(const std::string& folderText, const std::string& home) {
    // "~/quiz" and "~" qualify; "~ann/quiz" does not.
    const bool startsAtHome = !folderText.empty() && folderText[0] == '~' &&
                              (folderText.size() == 1 || folderText[1] == '/');
    if (!startsAtHome || home.empty())
        return folderText;
    // A home given with a trailing slash ("/home/ann/") joins the rest with one slash.
    const std::string rest = folderText.substr(1);
    // "/home/ann/" and "/quiz" give "/home/ann/quiz". For "~" alone `rest` is empty and substr(1)
    // would throw, hence the second test.
    return home.back() == '/' && !rest.empty() ? home + rest.substr(1) : home + rest;
}

std::string HomeFolder() {
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/')
        return home;
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when it knows no limit; the fixed size then serves.
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    // A user without an entry is no error: the call returns 0 and leaves `found` null.
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 ||
        found == nullptr || found->pw_dir == nullptr || found->pw_dir[0] != '/')
        return {};
    return found->pw_dir;
}

}  // namespace builder
