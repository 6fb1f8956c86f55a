#include "builder/write/folder_output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "builder/common/message_text.h"
#include "builder/common/path_name.h"
#include "builder/write/file_output.h"
#include "platform/file_descriptor.h"

namespace {

using platform::FileDescriptor;

Result<> Refused(std::string_view shown, std::string_view reason) {
    return Result<>::Refused(CannotMessage("write", shown, reason));
}

// Why an entry that is there may not be replaced by a file; empty when it may. Another
// user's file is not replaced either: the new one would take its owner, or take it over.
std::string EntryRefusal(int folder, const std::string& name) {
    struct stat entry {};
    if (fstatat(folder, name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? std::string() : std::strerror(errno);
    if (!S_ISREG(entry.st_mode))
        return std::string(EntryKindName(entry.st_mode)) + " stands at " + ShownName(name);
    if (entry.st_uid != geteuid())
        return ShownName(name) + " belongs to another user";
    return {};
}

}  // namespace

Result<> WriteFilesIntoFolder(const std::string& path, std::string_view shown,
                              const std::vector<FolderFile>& files, const SystemCalls& calls) {
    struct stat entry {};
    if (lstat(path.c_str(), &entry) != 0) {
        if (errno != ENOENT)
            return Refused(shown, std::strerror(errno));
        if (mkdir(path.c_str(), 0777) != 0 && errno != EEXIST)
            return Refused(shown, std::strerror(errno));
    }
    // Opened without following a link, and looked at once open, so that what was checked is
    // what is written into even when someone swaps the entry in between.
    const FileDescriptor folder(
        open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder) {
        const int error = errno;
        if (lstat(path.c_str(), &entry) == 0 && !S_ISDIR(entry.st_mode))
            return Refused(shown,
                           std::string("it is ") + EntryKindName(entry.st_mode) + ", not a folder");
        return Refused(shown, std::strerror(error));
    }
    if (fstat(folder.get(), &entry) != 0)
        return Refused(shown, std::strerror(errno));
    if (entry.st_uid != geteuid())
        return Refused(shown, "the folder belongs to another user");
    for (const FolderFile& file : files) {
        if (std::string refusal = EntryRefusal(folder.get(), file.name); !refusal.empty())
            return Refused(shown, refusal);
    }

    for (const FolderFile& file : files) {
        std::string staged;
        if (Result<> status =
                StageFileBeside(folder.get(), path, file.name, file.bytes, staged, calls);
            !status.made())
            return status;
        if (calls.Rename(folder.get(), staged.c_str(), file.name.c_str(), 0) != 0) {
            const int error = errno;
            calls.UnlinkAt(folder.get(), staged.c_str(), 0);
            return FileFailure("write", JoinPath(path, file.name), error);
        }
    }
    SyncFolder(folder.get(), calls);
    return Result<>::Made();
}
