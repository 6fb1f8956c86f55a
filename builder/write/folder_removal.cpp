#include "builder/write/folder_removal.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

bool RemoveFolderTree(int parent, const std::string& name, const SystemCalls& calls) {
    if (calls.UnlinkAt(parent, name.c_str(), 0) == 0 || errno == ENOENT)
        return true;
    if (errno != EISDIR)
        return false;
    const int descriptor =
        calls.OpenAt(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC, 0);
    if (descriptor < 0)
        return false;
    std::unique_ptr<DIR, int (*)(DIR*)> folder(fdopendir(descriptor), closedir);
    if (!folder) {
        close(descriptor);
        return false;
    }
    // A folder that an author made read-only in the tree: its owner may open it up to empty
    // it, as it goes anyway.
    struct stat status {};
    if (fstat(descriptor, &status) == 0 && status.st_uid == geteuid() &&
        (status.st_mode & S_IWUSR) == 0)
        calls.Fchmod(descriptor, (status.st_mode & 07777) | S_IRWXU);
    // Read whole before removing, so that the listing never walks a folder that changes.
    std::vector<std::string> names;
    while (const dirent* entry = readdir(folder.get())) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names.emplace_back(entry->d_name);
    }
    bool removed = true;
    for (const std::string& inner : names)
        removed = RemoveFolderTree(dirfd(folder.get()), inner, calls) && removed;
    return calls.UnlinkAt(parent, name.c_str(), AT_REMOVEDIR) == 0 && removed;
}
