/*
 * Decides whether a create's outputs can go where they are meant to. Each check gives a message,
 * empty when nothing stands in the way, and the first one that is not empty becomes the refused
 * result. They go from the folder's permissions through the places of the files and the tree to
 * unfinished work left behind. One entry point takes a folder already open; the other opens it by
 * path and, once those checks pass, also has the earlier tree listed.
 */
#include "builder/write/output_places.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "builder/common/message_text.h"
#include "builder/common/path_name.h"
#include "builder/write/earlier_tree.h"
#include "builder/write/output_set.h"
#include "builder/write/unfinished_names.h"
#include "platform/file_descriptor.h"

using platform::FileDescriptor;

namespace {

// `status` must come from a look that does not follow links, or a link would pass as the file it
// points to.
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

// A leftover of an unfinished create that the builder cannot have made is left alone, and
// told: the next create must not move it into the place of the tree, nor remove it.
std::string LeftoverRefusal(int folder, const std::string& folderPath) {
    // Opened anew through ".", since closedir closes the descriptor it was given and reading moves
    // its position: the caller's `folder` keeps both.
    const int descriptor = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    std::unique_ptr<DIR, int (*)(DIR*)> listing(descriptor < 0 ? nullptr : fdopendir(descriptor),
                                                closedir);
    if (!listing) {
        // A failed fdopendir has not taken the descriptor over, so it is closed here.
        if (descriptor >= 0)
            close(descriptor);
        return {};
    }
    while (const dirent* entry = readdir(listing.get())) {
        struct stat status {};
        // The name is tested first, so that only unfinished names cost a look. An entry gone since
        // it was listed is passed over. A link under such a name gets past all three tests and is
        // refused; a regular file is skipped.
        if (!OwnerOfUnfinished(entry->d_name) ||
            fstatat(folder, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0 ||
            IsBuildersLeftover(status))
            continue;
        return QuotedName(JoinPath(folderPath, entry->d_name)) + " is " +
               EntryKindName(status.st_mode) +
               " under the name of a create's unfinished work: the builder leaves it alone. "
               "Remove it.";
    }
    return {};
}

}  // namespace

bool IsBuildersLeftover(const struct stat& status) {
    return S_ISREG(status.st_mode) || S_ISDIR(status.st_mode);
}

namespace {

// The checks below, each an empty string or the refusal.
std::string OutputPlacesRefusalAt(int folder, const std::string& folderPath,
                                  const std::vector<std::string>& files, bool tree) {
    // Adding or renaming entries needs both write and search permission. AT_EACCESS asks for the
    // effective user, whose rights the writes use.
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
    return LeftoverRefusal(folder, folderPath);
}

std::string OutputPlacesRefusal(const std::string& folderPath,
                                const std::vector<std::string>& files, bool tree) {
    const FileDescriptor folder(open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder)
        return CannotMessage("write into", folderPath, std::strerror(errno));
    if (std::string refusal = OutputPlacesRefusalAt(folder.get(), folderPath, files, tree);
        !refusal.empty())
        return refusal;
    const std::string treeName(kTreeFolder);
    // O_NOFOLLOW although the place was just checked: the entry may have become a link since.
    const FileDescriptor earlier(
        openat(folder.get(), treeName.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    // Relies on errno still being that of the openat above. With no earlier tree there is nothing
    // to list.
    if (!tree || (!earlier && errno == ENOENT))
        return {};
    if (!earlier)
        return CannotMessage("read", JoinPath(folderPath, treeName), std::strerror(errno));
    // Filled by the call but not used: only the message matters here.
    std::vector<TreeEntry> entries;
    return ListEarlierTree(earlier.get(), JoinPath(folderPath, treeName), entries);
}

Result<> MadeOrRefused(std::string refusal) {
    return refusal.empty() ? Result<>::Made() : Result<>::Refused(std::move(refusal));
}

}  // namespace

// `folderPath` serves the messages alone; the checks themselves go through the open `folder`.
Result<> CheckOutputPlacesAt(int folder, const std::string& folderPath,
                             const std::vector<std::string>& files, bool tree) {
    return MadeOrRefused(OutputPlacesRefusalAt(folder, folderPath, files, tree));
}

Result<> CheckOutputPlaces(const std::string& folderPath, const std::vector<std::string>& files,
                           bool tree) {
    return MadeOrRefused(OutputPlacesRefusal(folderPath, files, tree));
}
