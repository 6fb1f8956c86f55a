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

// The errors of a file system, or a kernel, that has no atomic exchange.
bool ExchangeUnsupported(int error) {
    return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP;
}

bool Renamed(int folder, const std::string& from, const std::string& to, unsigned flags = 0) {
    return renameat2(folder, from.c_str(), folder, to.c_str(), flags) == 0;
}

// A second name for the earlier file: the new one can then be renamed over it and taken
// back. False where the file system has no links.
bool LinkedAside(int folder, Placement& placement) {
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        placement.aside = UnfinishedName(UnfinishedKind::kFile, attempt);
        if (linkat(folder, placement.target.c_str(), folder, placement.aside.c_str(), 0) == 0)
            return true;
        if (errno != EEXIST)
            return false;
    }
    return false;
}

// A folder has no second name: it moves aside under a name that tells the next create to
// move it back, should this one be killed before the new folder takes its place.
bool MovedAside(int folder, Placement& placement) {
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        placement.aside = UnfinishedName(UnfinishedKind::kEarlierTree, attempt);
        if (Renamed(folder, placement.target, placement.aside, RENAME_NOREPLACE))
            return true;
        if (errno == EINVAL || errno == ENOSYS) {
            if (faccessat(folder, placement.aside.c_str(), F_OK, AT_SYMLINK_NOFOLLOW) == 0)
                continue;
            return Renamed(folder, placement.target, placement.aside);
        }
        if (errno != EEXIST)
            return false;
    }
    return false;
}

WriteStatus PutInPlaceWithoutExchange(int folder, const std::string& path, bool isFolder,
                                      Placement& placement) {
    if (isFolder) {
        if (!MovedAside(folder, placement))
            return FileFailure("replace", path, errno);
        // From here until the rename below the tree is missing; RemoveAbandonedTemporaries
        // moves it back after a kill.
        placement.way = Placement::Way::kMovedAside;
        if (Renamed(folder, placement.staged, placement.target))
            return WriteStatus::Success();
        const int error = errno;
        Renamed(folder, placement.aside, placement.target);
        return FileFailure("replace", path, error);
    }
    placement.way =
        LinkedAside(folder, placement) ? Placement::Way::kLinkedAside : Placement::Way::kNoWayBack;
    if (Renamed(folder, placement.staged, placement.target))
        return WriteStatus::Success();
    const int error = errno;
    if (placement.way == Placement::Way::kLinkedAside)
        unlinkat(folder, placement.aside.c_str(), 0);
    return FileFailure("write", path, error);
}

}  // namespace

WriteStatus PutInPlace(int folder, const std::string& folderPath, const std::string& staged,
                       const std::string& target, Placement& placement, Exchange exchange) {
    placement = Placement{Placement::Way::kNew, staged, target, {}};
    const std::string path = JoinPath(folderPath, target);
    struct stat earlier {};
    if (fstatat(folder, target.c_str(), &earlier, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno != ENOENT)
            return FileFailure("write", path, errno);
        if (Renamed(folder, staged, target, RENAME_NOREPLACE) ||
            (ExchangeUnsupported(errno) && Renamed(folder, staged, target)))
            return WriteStatus::Success();
        return FileFailure("write", path, errno);
    }
    if (exchange == Exchange::kWhereSupported) {
        if (Renamed(folder, staged, target, RENAME_EXCHANGE)) {
            placement.way = Placement::Way::kExchanged;
            return WriteStatus::Success();
        }
        if (!ExchangeUnsupported(errno))
            return FileFailure("write", path, errno);
    }
    struct stat stagedStatus {};
    fstatat(folder, staged.c_str(), &stagedStatus, AT_SYMLINK_NOFOLLOW);
    return PutInPlaceWithoutExchange(folder, path, S_ISDIR(stagedStatus.st_mode), placement);
}

void TakeBack(int folder, const Placement& placement) {
    switch (placement.way) {
        case Placement::Way::kNew:
            Renamed(folder, placement.target, placement.staged);
            break;
        case Placement::Way::kExchanged:
            Renamed(folder, placement.staged, placement.target, RENAME_EXCHANGE);
            break;
        case Placement::Way::kLinkedAside:
            Renamed(folder, placement.aside, placement.target);
            break;
        case Placement::Way::kMovedAside:
            if (Renamed(folder, placement.target, placement.staged))
                Renamed(folder, placement.aside, placement.target);
            break;
        case Placement::Way::kNoWayBack:
            break;
    }
}

void RemoveEarlier(int folder, const Placement& placement) {
    switch (placement.way) {
        case Placement::Way::kExchanged:
            RemoveFolderTree(folder, placement.staged);
            break;
        case Placement::Way::kLinkedAside:
        case Placement::Way::kMovedAside:
            RemoveFolderTree(folder, placement.aside);
            break;
        case Placement::Way::kNew:
        case Placement::Way::kNoWayBack:
            break;
    }
}
