#include "builder/write/earlier_tree.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <memory>

#include "builder/common/message_text.h"
#include "builder/common/path_name.h"

namespace {

// Entries are named from the tree's folder: a folder's path, a '/' and the end must fit.
constexpr std::size_t kLongestTreePath = PATH_MAX - 2;

// Whether this process may access the entry as `access` asks; an entry gone meanwhile may.
bool MayAccess(int parent, const char* name, int access) {
    return faccessat(parent, name, access, AT_EACCESS | AT_SYMLINK_NOFOLLOW) == 0 ||
           errno == ENOENT;
}

// Whether the entry is this process's own and its owner's bits allow `access` (an access
// list cannot narrow what the owner may do): asking the kernel about each of thousands of
// pages costs a repeated create a good part of its time.
bool OwnerBitsAllow(const struct stat& status, int access, uid_t self) {
    const mode_t wanted = ((access & R_OK) ? S_IRUSR : 0) | ((access & W_OK) ? S_IWUSR : 0) |
                          ((access & X_OK) ? S_IXUSR : 0);
    return status.st_uid == self && (status.st_mode & wanted) == wanted;
}

// Why a create cannot take over `entry` (in the open folder `parent` under `name`), or "".
std::string EntryRefusal(int parent, const char* name, const TreeEntry& entry,
                         const std::string& treePath, uid_t self) {
    const std::string shown = JoinPath(treePath, entry.path);
    if (entry.path.size() > kLongestTreePath)
        return CannotMessage("keep", shown, std::strerror(ENAMETOOLONG));
    const mode_t type = entry.status.st_mode & S_IFMT;
    if (type != S_IFDIR && type != S_IFREG && type != S_IFLNK)
        return CannotMessage("keep", shown, "it is not a file, a folder or a link");
    // A file of the author's is read when no second name can be made; a folder is listed.
    const int access = type == S_IFDIR ? (R_OK | X_OK) : type == S_IFREG ? R_OK : 0;
    if (access != 0 && !OwnerBitsAllow(entry.status, access, self) &&
        !MayAccess(parent, name, access))
        return CannotMessage("read", shown, std::strerror(errno));
    // A folder is emptied once the new tree stands: its owner may open it up to do so.
    if (type == S_IFDIR && entry.status.st_uid != self && !MayAccess(parent, name, W_OK))
        return CannotMessage("replace", shown, std::strerror(errno));
    return {};
}

std::string ListBelow(int tree, const std::string& prefix, const std::string& treePath,
                      std::vector<TreeEntry>& entries, uid_t self) {
    const int descriptor = openat(tree, prefix.empty() ? "." : prefix.c_str(),
                                  O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    std::unique_ptr<DIR, int (*)(DIR*)> folder(descriptor < 0 ? nullptr : fdopendir(descriptor),
                                               closedir);
    if (!folder) {
        const int error = errno;
        if (descriptor >= 0)
            close(descriptor);
        // Gone since it was listed: a create that runs now removed its earlier tree.
        if (error == ENOENT && !prefix.empty())
            return {};
        return CannotMessage("read", JoinPath(treePath, prefix), std::strerror(error));
    }
    std::vector<std::string> inner;
    while (const dirent* entry = readdir(folder.get())) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        TreeEntry listed{prefix + entry->d_name, {}};
        if (fstatat(dirfd(folder.get()), entry->d_name, &listed.status, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno == ENOENT)
                continue;
            return CannotMessage("read", JoinPath(treePath, listed.path), std::strerror(errno));
        }
        if (std::string refusal =
                EntryRefusal(dirfd(folder.get()), entry->d_name, listed, treePath, self);
            !refusal.empty())
            return refusal;
        if (S_ISDIR(listed.status.st_mode))
            inner.push_back(listed.path + "/");
        entries.push_back(std::move(listed));
    }
    folder.reset();
    for (const std::string& below : inner) {
        if (std::string refusal = ListBelow(tree, below, treePath, entries, self); !refusal.empty())
            return refusal;
    }
    return {};
}

}  // namespace

std::string ListEarlierTree(int tree, const std::string& treePath,
                            std::vector<TreeEntry>& entries) {
    struct stat root {};
    if (!MayAccess(tree, ".", R_OK | X_OK))
        return CannotMessage("read", treePath, std::strerror(errno));
    if (fstat(tree, &root) == 0 && root.st_uid != geteuid() && !MayAccess(tree, ".", W_OK))
        return CannotMessage("replace", treePath, std::strerror(errno));
    return ListBelow(tree, "", treePath, entries, geteuid());
}
