#include "builder/write/swap_in.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "builder/common/path_name.h"
#include "builder/write/file_output.h"
#include "builder/write/folder_removal.h"
#include "builder/write/unfinished_names.h"

namespace {

constexpr int kNameAttempts = 100;

bool Renamed(int folder, const std::string& from, const std::string& to, const SystemCalls& calls,
             unsigned flags = 0) {
    return calls.Rename(folder, from.c_str(), to.c_str(), flags) == 0;
}

bool Exists(int folder, const std::string& name) {
    return faccessat(folder, name.c_str(), F_OK, AT_SYMLINK_NOFOLLOW) == 0;
}

// A second name for the earlier file: the new one can then be renamed over it and taken
// back. False where the file system has no links.
bool LinkedAside(int folder, Placement& placement, const SystemCalls& calls) {
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        placement.aside = UnfinishedName(UnfinishedKind::kFile, attempt);
        if (calls.Link(folder, placement.target.c_str(), folder, placement.aside.c_str()) == 0)
            return true;
        if (errno != EEXIST)
            return false;
    }
    return false;
}

// The earlier output moves aside. A folder moves under a name that tells the next create to
// move it back, should this one be killed before the new folder takes its place; a file,
// on a file system without links, under an unfinished name.
bool MovedAside(int folder, Placement& placement, UnfinishedKind kind, const SystemCalls& calls) {
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        placement.aside = UnfinishedName(kind, attempt);
        if (Renamed(folder, placement.target, placement.aside, calls, RENAME_NOREPLACE))
            return true;
        if (RenameFlagUnsupported(errno)) {
            if (Exists(folder, placement.aside))
                continue;
            return Renamed(folder, placement.target, placement.aside, calls);
        }
        if (errno != EEXIST)
            return false;
    }
    return false;
}

Result<> PutInPlaceWithoutExchange(int folder, const std::string& path, bool isFolder,
                                   Placement& placement, const SystemCalls& calls) {
    if (!isFolder && LinkedAside(folder, placement, calls)) {
        placement.way = Placement::Way::kLinkedAside;
        if (Renamed(folder, placement.staged, placement.target, calls))
            return Result<>::Made();
        const int error = errno;
        calls.UnlinkAt(folder, placement.aside.c_str(), 0);
        return FileFailure("write", path, error);
    }
    if (!isFolder && !LinkUnsupported(errno))
        return FileFailure("write", path, errno);
    if (!MovedAside(folder, placement,
                    isFolder ? UnfinishedKind::kEarlierTree : UnfinishedKind::kFile, calls))
        return FileFailure("replace", path, errno);
    // From here until the rename below the output is missing; after a kill the next
    // create moves a tree back (RemoveAbandonedTemporaries) and writes a file anew.
    placement.way = Placement::Way::kMovedAside;
    if (Renamed(folder, placement.staged, placement.target, calls))
        return Result<>::Made();
    const int error = errno;
    Renamed(folder, placement.aside, placement.target, calls);
    return FileFailure("replace", path, error);
}

}  // namespace

Result<> PutInPlace(int folder, const std::string& folderPath, const std::string& staged,
                    const std::string& target, Placement& placement, const SystemCalls& calls) {
    placement = Placement{Placement::Way::kNew, staged, target, {}};
    const std::string path = JoinPath(folderPath, target);
    struct stat earlier {};
    if (fstatat(folder, target.c_str(), &earlier, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno != ENOENT)
            return FileFailure("write", path, errno);
        if (Renamed(folder, staged, target, calls, RENAME_NOREPLACE) ||
            (RenameFlagUnsupported(errno) && Renamed(folder, staged, target, calls)))
            return Result<>::Made();
        return FileFailure("write", path, errno);
    }
    if (Renamed(folder, staged, target, calls, RENAME_EXCHANGE)) {
        placement.way = Placement::Way::kExchanged;
        return Result<>::Made();
    }
    if (!RenameFlagUnsupported(errno))
        return FileFailure("write", path, errno);
    struct stat stagedStatus {};
    fstatat(folder, staged.c_str(), &stagedStatus, AT_SYMLINK_NOFOLLOW);
    return PutInPlaceWithoutExchange(folder, path, S_ISDIR(stagedStatus.st_mode), placement, calls);
}

void TakeBack(int folder, const Placement& placement, const SystemCalls& calls) {
    switch (placement.way) {
        case Placement::Way::kNew:
            Renamed(folder, placement.target, placement.staged, calls);
            break;
        case Placement::Way::kExchanged:
            Renamed(folder, placement.staged, placement.target, calls, RENAME_EXCHANGE);
            break;
        case Placement::Way::kLinkedAside:
            Renamed(folder, placement.aside, placement.target, calls);
            break;
        case Placement::Way::kMovedAside:
            if (Renamed(folder, placement.target, placement.staged, calls))
                Renamed(folder, placement.aside, placement.target, calls);
            break;
    }
}

void RemoveEarlier(int folder, const Placement& placement, const SystemCalls& calls) {
    switch (placement.way) {
        case Placement::Way::kExchanged:
            RemoveFolderTree(folder, placement.staged, calls);
            break;
        case Placement::Way::kLinkedAside:
            RemoveFolderTree(folder, placement.aside, calls);
            break;
        case Placement::Way::kMovedAside: {
            // An earlier tree goes under a name that the next create removes, not one that it
            // keeps, should a removal below fail: its author's files are in the new tree.
            std::string removable = placement.aside;
            for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
                const std::string name = UnfinishedName(UnfinishedKind::kTree, attempt);
                if (!Exists(folder, name)) {
                    if (Renamed(folder, placement.aside, name, calls))
                        removable = name;
                    break;
                }
            }
            RemoveFolderTree(folder, removable, calls);
            break;
        }
        case Placement::Way::kNew:
            break;
    }
}
