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
#include "builder/write/folder_removal.h"
#include "builder/write/output_places.h"
#include "builder/write/output_set.h"
#include "builder/write/unfinished_names.h"
#include "platform/file_descriptor.h"

using platform::FileDescriptor;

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
int OpenUnfinishedFile(int folder, std::string& name, const SystemCalls& calls) {
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        name = UnfinishedName(UnfinishedKind::kFile, attempt);
        const int descriptor =
            calls.OpenAt(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (descriptor >= 0 || errno != EEXIST)
            return descriptor;
    }
    errno = EEXIST;
    return -1;
}

// Whether the process of that id has ended; this one's own leftovers are always old. One
// that runs as another user answers EPERM: it runs, and its work stays.
bool HasEnded(pid_t writer, const SystemCalls& calls) {
    return writer == getpid() || (calls.Kill(writer, 0) != 0 && errno == ESRCH);
}

bool Exists(int folder, const std::string& name) {
    struct stat status {};
    return fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0;
}

bool IsFolder(int folder, const std::string& name) {
    struct stat status {};
    return fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
           S_ISDIR(status.st_mode);
}

}  // namespace

bool RenameFlagUnsupported(int error) {
    return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP;
}

bool LinkUnsupported(int error) {
    return error == EPERM || error == EOPNOTSUPP || error == ENOSYS;
}

Result<> FileFailure(std::string_view action, const std::string& path, int error) {
    return Result<>::Refused(CannotMessage(action, path, std::strerror(error)));
}

bool WriteAll(int descriptor, std::string_view bytes, const SystemCalls& calls) {
    while (!bytes.empty()) {
        const ssize_t written = calls.Write(descriptor, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

bool TakeModeAndOwner(int descriptor, const struct stat& earlier, const SystemCalls& calls) {
    // The owner first: changing it clears the set-user-id and set-group-id bits that the
    // mode then puts back. Only a privileged process may give a file away; for any other
    // the new file stays its own, which is no wider access than before.
    if (earlier.st_uid != geteuid() || earlier.st_gid != getegid())
        (void)calls.Fchown(descriptor, earlier.st_uid, earlier.st_gid);
    if (calls.Fchmod(descriptor, earlier.st_mode & 07777) == 0)
        return true;
    // File systems without permissions (FAT) refuse the change; nothing there can be private.
    return errno == EPERM || errno == EOPNOTSUPP;
}

Result<> StageFileBeside(int folder, const std::string& folderPath, const std::string& targetName,
                         std::string_view bytes, std::string& stagedName,
                         const SystemCalls& calls) {
    const std::string target = JoinPath(folderPath, targetName);
    FileDescriptor file(OpenUnfinishedFile(folder, stagedName, calls));
    if (!file)
        return FileFailure("write", target, errno);
    struct stat earlier {};
    int error = 0;
    if (fstatat(folder, targetName.c_str(), &earlier, 0) == 0 &&
        !TakeModeAndOwner(file.get(), earlier, calls))
        error = errno;
    if (error == 0 && !WriteAll(file.get(), bytes, calls))
        error = errno;
    // On the disk before the rename, so that a power cut leaves the old file or the new
    // one, never a new name over missing bytes.
    if (error == 0 && calls.Fsync(file.get()) != 0)
        error = errno;
    if (file.Close() != 0 && error == 0)
        error = errno;
    if (error == 0)
        return Result<>::Made();
    calls.UnlinkAt(folder, stagedName.c_str(), 0);
    return FileFailure("write", target, error);
}

namespace {

// Stages `bytes` beside `path`, then moves them to `path` with `place`, a rename of one
// kind or another that returns 0 or sets errno.
template <typename Place>
Result<> StageAndPlace(const std::string& path, std::string_view bytes, const SystemCalls& calls,
                       Place place) {
    const auto [folderPath, name] = SplitPath(path);
    const FileDescriptor folder(open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder)
        return FileFailure("write", path, errno);
    std::string staged;
    if (Result<> status = StageFileBeside(folder.get(), folderPath, name, bytes, staged, calls);
        !status.made())
        return status;
    if (place(folder.get(), staged, name) != 0) {
        const int error = errno;
        calls.UnlinkAt(folder.get(), staged.c_str(), 0);
        return FileFailure("write", path, error);
    }
    SyncFolder(folder.get(), calls);
    return Result<>::Made();
}

}  // namespace

Result<> ReplaceFileWhole(const std::string& path, std::string_view bytes,
                          const SystemCalls& calls) {
    return StageAndPlace(path, bytes, calls,
                         [&calls](int folder, const std::string& staged, const std::string& name) {
                             return calls.Rename(folder, staged.c_str(), name.c_str(), 0);
                         });
}

Result<> WriteNewFileWhole(const std::string& path, std::string_view bytes,
                           const SystemCalls& calls) {
    return StageAndPlace(path, bytes, calls,
                         [&calls](int folder, const std::string& staged, const std::string& name) {
                             const int placed = calls.Rename(folder, staged.c_str(), name.c_str(),
                                                             RENAME_NOREPLACE);
                             if (placed == 0 || !RenameFlagUnsupported(errno))
                                 return placed;
                             // A file system without that rename: a second name, which cannot
                             // replace a file, then the unfinished name taken away.
                             if (calls.Link(folder, staged.c_str(), folder, name.c_str()) == 0) {
                                 calls.UnlinkAt(folder, staged.c_str(), 0);
                                 return 0;
                             }
                             if (!LinkUnsupported(errno))
                                 return -1;
                             // Nor links: the last look before a plain rename is all there is.
                             if (Exists(folder, name)) {
                                 errno = EEXIST;
                                 return -1;
                             }
                             return calls.Rename(folder, staged.c_str(), name.c_str(), 0);
                         });
}

void SyncFolder(int folder, const SystemCalls& calls) {
    calls.Fsync(folder);
}

int RemoveAbandonedTemporaries(const std::string& folderPath, const SystemCalls& calls) {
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
            struct stat status {};
            if (const auto owner = OwnerOfUnfinished(entry->d_name);
                owner && fstatat(folder.get(), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 &&
                IsOwnLeftover(status) && HasEnded(owner->writer, calls))
                abandoned.emplace_back(entry->d_name, *owner);
        }
    }
    const std::string tree(kTreeFolder);
    int dealtWith = 0;
    for (const auto& [name, owner] : abandoned) {
        // Killed between setting the earlier tree aside and putting the new one in its
        // place: the earlier one is the tree again.
        if (owner.kind == UnfinishedKind::kEarlierTree && IsFolder(folder.get(), name)) {
            // It goes back in place of a missing tree. Where a tree stands (creates that
            // overlapped where no lock holds), it stays: it may hold an author's files that
            // the tree in place lacks.
            if (!Exists(folder.get(), tree) &&
                calls.Rename(folder.get(), name.c_str(), tree.c_str(), 0) == 0)
                ++dealtWith;
            continue;
        }
        if (RemoveFolderTree(folder.get(), name, calls))
            ++dealtWith;
    }
    return dealtWith;
}
