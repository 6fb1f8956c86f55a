#include "builder/write/output_places.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string_view>
#include <unordered_set>

#include "builder/common/message_text.h"
#include "builder/common/path_name.h"
#include "builder/write/earlier_tree.h"
#include "builder/write/entry_owner.h"
#include "builder/write/output_set.h"
#include "builder/write/unfinished_names.h"
#include "platform/file_descriptor.h"

using platform::FileDescriptor;

namespace {

std::string FilePlaceRefusal(const struct stat& status, const std::string& path) {
    if (S_ISREG(status.st_mode))
        return {};
    if (S_ISDIR(status.st_mode))
        return CannotMessage("write", path, std::strerror(EISDIR));
    if (S_ISLNK(status.st_mode))
        return CannotMessage("write", path,
                             "it is a link, and no output is written through a link");
    return CannotMessage("write", path,
                         std::string("it is ") + EntryKindName(status.st_mode) + ", not a file");
}

std::string TreePlaceRefusal(const struct stat& status, const std::string& path) {
    if (S_ISDIR(status.st_mode))
        return {};
    if (S_ISLNK(status.st_mode))
        return CannotMessage(
            "make the folder", path,
            "it is a link, and the builder follows no link out of the quiz folder");
    if (S_ISREG(status.st_mode))
        return CannotMessage("make the folder", path, std::strerror(ENOTDIR));
    return CannotMessage("make the folder", path,
                         std::string("it is ") + EntryKindName(status.st_mode) + ", not a folder");
}

// Whether the process that wrote a leftover still runs: one of another user's answers EPERM.
bool WriterRuns(pid_t writer, const SystemCalls& calls) {
    return calls.Kill(writer, 0) == 0 || errno == EPERM;
}

// Why a create leaves the leftover `name` (of status `status`) alone and refuses, or "". The
// builder cannot have made anything but a file or folder; one of another user's is never
// taken in (moved into the place of the tree, or removed), unless it is the work of a
// create of theirs that still runs, which is left alone as this user's own would be.
std::string LeftoverRefusalOf(const std::string& path, const struct stat& status, pid_t writer,
                              const SystemCalls& calls) {
    if (!IsBuildersLeftover(status))
        return QuotedName(path) + " is " + EntryKindName(status.st_mode) +
               " under the name of a create's unfinished work: the builder leaves it alone. "
               "Remove it.";
    if (IsOwnEntry(status) || WriterRuns(writer, calls))
        return {};
    return QuotedName(path) + " is " + EntryKindName(status.st_mode) + " of another user (" +
           OwnerShown(status) +
           ") under the name of a create's unfinished work: the builder takes in nothing of "
           "another user's and leaves it alone. Have it removed.";
}

// A leftover of an unfinished create that the builder cannot have made, or another user's,
// is left alone, and told: the next create must not move it into the place of the tree,
// nor remove it.
std::string LeftoverRefusal(int folder, const std::string& folderPath, const SystemCalls& calls) {
    const int descriptor = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    std::unique_ptr<DIR, int (*)(DIR*)> listing(descriptor < 0 ? nullptr : fdopendir(descriptor),
                                                closedir);
    if (!listing) {
        if (descriptor >= 0)
            close(descriptor);
        return {};
    }
    while (const dirent* entry = readdir(listing.get())) {
        struct stat status {};
        const auto owner = OwnerOfUnfinished(entry->d_name);
        if (!owner || fstatat(folder, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (std::string refusal = LeftoverRefusalOf(JoinPath(folderPath, entry->d_name), status,
                                                    owner->writer, calls);
            !refusal.empty())
            return refusal;
    }
    return {};
}

}  // namespace

bool IsBuildersLeftover(const struct stat& status) {
    return S_ISREG(status.st_mode) || S_ISDIR(status.st_mode);
}

bool IsOwnLeftover(const struct stat& status) {
    return IsBuildersLeftover(status) && IsOwnEntry(status);
}

namespace {

// The checks below, each an empty string or the refusal.
std::string TreeKindRefusal(const std::vector<TreeEntry>& earlier,
                            const std::vector<std::string_view>& names,
                            const std::string& treePath) {
    if (earlier.empty())
        return {};
    std::unordered_set<std::string_view> files, folders;
    for (const std::string_view name : names) {
        files.insert(name);
        for (std::size_t slash = name.find('/'); slash != std::string_view::npos;
             slash = name.find('/', slash + 1))
            folders.insert(name.substr(0, slash));
    }
    for (const TreeEntry& entry : earlier) {
        // A link gives way to the book's folder or file, and what it points to stays.
        if (S_ISLNK(entry.status.st_mode))
            continue;
        const std::string path = JoinPath(treePath, entry.path);
        if (S_ISDIR(entry.status.st_mode) && files.contains(entry.path))
            return FilePlaceRefusal(entry.status, path);
        if (!S_ISDIR(entry.status.st_mode) && folders.contains(entry.path))
            return TreePlaceRefusal(entry.status, path);
    }
    return {};
}

std::string OutputPlacesRefusalAt(int folder, const std::string& folderPath,
                                  const std::vector<std::string>& files, bool tree,
                                  const SystemCalls& calls) {
    if (faccessat(folder, ".", W_OK | X_OK, AT_EACCESS) != 0)
        return CannotMessage("write into", folderPath, std::strerror(errno));
    struct stat status {};
    for (const std::string& file : files) {
        if (fstatat(folder, file.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (std::string refusal = FilePlaceRefusal(status, JoinPath(folderPath, file));
            !refusal.empty())
            return refusal;
    }
    const std::string treeName(kTreeFolder);
    if (tree && fstatat(folder, treeName.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0) {
        if (std::string refusal = TreePlaceRefusal(status, JoinPath(folderPath, treeName));
            !refusal.empty())
            return refusal;
    }
    return LeftoverRefusal(folder, folderPath, calls);
}

std::string OutputPlacesRefusal(const std::string& folderPath,
                                const std::vector<std::string>& files, bool tree,
                                const std::function<std::vector<std::string>()>& treeNames,
                                bool walkTree) {
    const FileDescriptor folder(open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder)
        return CannotMessage("write into", folderPath, std::strerror(errno));
    if (std::string refusal =
            OutputPlacesRefusalAt(folder.get(), folderPath, files, tree, RealSystemCalls());
        !refusal.empty())
        return refusal;
    if (!tree || !walkTree)
        return {};
    const std::string treeName(kTreeFolder);
    const FileDescriptor earlier(
        openat(folder.get(), treeName.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!earlier && errno == ENOENT)
        return {};
    if (!earlier)
        return CannotMessage("read", JoinPath(folderPath, treeName), std::strerror(errno));
    std::vector<TreeEntry> entries;
    const std::string treePath = JoinPath(folderPath, treeName);
    if (std::string refusal = ListEarlierTree(earlier.get(), treePath, entries); !refusal.empty())
        return refusal;
    if (!treeNames || entries.empty())
        return {};
    const std::vector<std::string> names = treeNames();
    return TreeKindRefusal(entries, std::vector<std::string_view>(names.begin(), names.end()),
                           treePath);
}

Result<> MadeOrRefused(std::string refusal) {
    return refusal.empty() ? Result<>::Made() : Result<>::Refused(std::move(refusal));
}

}  // namespace

Result<> CheckOutputPlacesAt(int folder, const std::string& folderPath,
                             const std::vector<std::string>& files, bool tree,
                             const SystemCalls& calls) {
    return MadeOrRefused(OutputPlacesRefusalAt(folder, folderPath, files, tree, calls));
}

Result<> CheckOutputPlaces(const std::string& folderPath, const std::vector<std::string>& files,
                           bool tree, const std::function<std::vector<std::string>()>& treeNames,
                           bool walkTree) {
    return MadeOrRefused(OutputPlacesRefusal(folderPath, files, tree, treeNames, walkTree));
}

Result<> CheckTreeKinds(const std::vector<TreeEntry>& earlier,
                        const std::vector<std::string_view>& names, const std::string& treePath) {
    return MadeOrRefused(TreeKindRefusal(earlier, names, treePath));
}
