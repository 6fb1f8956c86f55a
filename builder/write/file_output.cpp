#include "builder/write/file_output.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "builder/common/message_text.h"
#include "builder/common/path_name.h"
#include "builder/write/file_descriptor.h"
#include "builder/write/folder_removal.h"
#include "builder/write/output_set.h"
#include "builder/write/unfinished_names.h"

namespace {

constexpr int kNameAttempts = 100;

// The folder part of `path` and its last name.
std::pair<std::string, std::string> SplitPath(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return {".", path};
    return {slash == 0 ? "/" : path.substr(0, slash), LastPathComponent(path)};
}

// Opens a fresh file of an unfinished name in `folder`.
int OpenUnfinishedFile(int folder, std::string& name) {
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        name = UnfinishedName(UnfinishedKind::kFile, attempt);
        const int descriptor =
            openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (descriptor >= 0 || errno != EEXIST)
            return descriptor;
    }
    errno = EEXIST;
    return -1;
}

// Whether the process of that id has ended; this one's own leftovers are always old.
bool HasEnded(pid_t writer) {
    return writer == getpid() || (kill(writer, 0) != 0 && errno == ESRCH);
}

bool Exists(int folder, const std::string& name) {
    struct stat status {};
    return fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0;
}

}  // namespace

WriteStatus FileFailure(std::string_view action, const std::string& path, int error) {
    return WriteStatus::Failure(CannotMessage(action, path, std::strerror(error)));
}

bool WriteAll(int descriptor, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = write(descriptor, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

bool TakeModeAndOwner(int descriptor, const struct stat& earlier) {
    // The owner first: changing it clears the set-user-id and set-group-id bits that the
    // mode then puts back. Only a privileged process may give a file away; for any other
    // the new file stays its own, which is no wider access than before.
    if (earlier.st_uid != geteuid() || earlier.st_gid != getegid())
        (void)fchown(descriptor, earlier.st_uid, earlier.st_gid);
    if (fchmod(descriptor, earlier.st_mode & 07777) == 0)
        return true;
    // File systems without permissions (FAT) refuse the change; nothing there can be private.
    return errno == EPERM || errno == EOPNOTSUPP;
}

WriteStatus StageFileBeside(int folder, const std::string& folderPath,
                            const std::string& targetName, std::string_view bytes,
                            std::string& stagedName) {
    const std::string target = JoinPath(folderPath, targetName);
    FileDescriptor file(OpenUnfinishedFile(folder, stagedName));
    if (!file)
        return FileFailure("write", target, errno);
    struct stat earlier {};
    int error = 0;
    if (fstatat(folder, targetName.c_str(), &earlier, 0) == 0 &&
        !TakeModeAndOwner(file.get(), earlier))
        error = errno;
    if (error == 0 && !WriteAll(file.get(), bytes))
        error = errno;
    // On the disk before the rename, so that a power cut leaves the old file or the new
    // one, never a new name over missing bytes.
    if (error == 0 && fsync(file.get()) != 0)
        error = errno;
    if (file.Close() != 0 && error == 0)
        error = errno;
    if (error == 0)
        return WriteStatus::Success();
    unlinkat(folder, stagedName.c_str(), 0);
    return FileFailure("write", target, error);
}

namespace {

// Stages `bytes` beside `path`, then moves them to `path` with `place`, a rename of one
// kind or another that returns 0 or sets errno.
template <typename Place>
WriteStatus StageAndPlace(const std::string& path, std::string_view bytes, Place place) {
    const auto [folderPath, name] = SplitPath(path);
    const FileDescriptor folder(open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder)
        return FileFailure("write", path, errno);
    std::string staged;
    if (WriteStatus status = StageFileBeside(folder.get(), folderPath, name, bytes, staged);
        !status.ok)
        return status;
    if (place(folder.get(), staged, name) != 0) {
        const int error = errno;
        unlinkat(folder.get(), staged.c_str(), 0);
        return FileFailure("write", path, error);
    }
    SyncFolder(folder.get());
    return WriteStatus::Success();
}

}  // namespace

WriteStatus ReplaceFileWhole(const std::string& path, std::string_view bytes) {
    return StageAndPlace(path, bytes,
                         [](int folder, const std::string& staged, const std::string& name) {
                             return renameat(folder, staged.c_str(), folder, name.c_str());
                         });
}

WriteStatus WriteNewFileWhole(const std::string& path, std::string_view bytes) {
    return StageAndPlace(
        path, bytes, [](int folder, const std::string& staged, const std::string& name) {
            const int placed =
                renameat2(folder, staged.c_str(), folder, name.c_str(), RENAME_NOREPLACE);
            if (placed == 0 || errno != EINVAL)
                return placed;
            // A file system without that rename: a second name, which cannot replace a
            // file, then the unfinished name taken away.
            if (linkat(folder, staged.c_str(), folder, name.c_str(), 0) != 0)
                return -1;
            unlinkat(folder, staged.c_str(), 0);
            return 0;
        });
}

void SyncFolder(int folder) {
    fsync(folder);
}

int RemoveAbandonedTemporaries(const std::string& folderPath) {
    const FileDescriptor folder(open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder)
        return 0;
    std::vector<std::pair<std::string, UnfinishedOwner>> abandoned;
    {
        std::unique_ptr<DIR, int (*)(DIR*)> listing(opendir(folderPath.c_str()), closedir);
        while (listing) {
            const dirent* entry = readdir(listing.get());
            if (entry == nullptr)
                break;
            if (const auto owner = OwnerOfUnfinished(entry->d_name);
                owner && HasEnded(owner->writer))
                abandoned.emplace_back(entry->d_name, *owner);
        }
    }
    const std::string tree(kTreeFolder);
    int dealtWith = 0;
    for (const auto& [name, owner] : abandoned) {
        // Killed between setting the earlier tree aside and putting the new one in its
        // place: the earlier one is the tree again.
        if (owner.kind == UnfinishedKind::kEarlierTree && !Exists(folder.get(), tree) &&
            renameat(folder.get(), name.c_str(), folder.get(), tree.c_str()) == 0) {
            ++dealtWith;
            continue;
        }
        if (RemoveFolderTree(folder.get(), name))
            ++dealtWith;
    }
    return dealtWith;
}
