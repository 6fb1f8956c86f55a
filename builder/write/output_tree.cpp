#include "builder/write/output_tree.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "builder/common/path_name.h"
#include "builder/write/earlier_tree.h"
#include "builder/write/entry_owner.h"
#include "builder/write/file_output.h"
#include "builder/write/folder_removal.h"
#include "builder/write/output_places.h"
#include "builder/write/page_comparison.h"
#include "builder/write/unfinished_names.h"
#include "platform/file_descriptor.h"

using platform::FileDescriptor;

namespace {

constexpr int kNameAttempts = 100;

// A name with every run of digits made one '#': "OEBPS/set1_0042.html" -> "OEBPS/set#_#.html".
std::string DigitsBlurred(const std::string& name) {
    std::string blurred;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const bool digit = name[i] >= '0' && name[i] <= '9';
        if (!digit)
            blurred += name[i];
        else if (i == 0 || name[i - 1] < '0' || name[i - 1] > '9')
            blurred += '#';
    }
    return blurred;
}

// A copy of the earlier file `entry`, with the mode and owner of `carried`.
bool CopyFile(int from, int to, const TreeEntry& entry, const struct stat& carried,
              const SystemCalls& calls) {
    const FileDescriptor source(
        calls.OpenAt(from, entry.path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC, 0));
    if (!source)
        return false;
    FileDescriptor copy(
        calls.OpenAt(to, entry.path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (!copy || !TakeModeAndOwner(copy.get(), carried, calls))
        return false;
    std::vector<char> buffer(1 << 16);
    for (;;) {
        const ssize_t got = read(source.get(), buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            break;
        if (!WriteAll(copy.get(), std::string_view(buffer.data(), static_cast<std::size_t>(got)),
                      calls))
            return false;
    }
    return copy.Close() == 0;
}

// Whether the entry `name` of the open folder `folder` is the file of `expected`, with its
// owner and size, not followed if it is a link.
bool IsSameFile(int folder, const char* name, const struct stat& expected) {
    struct stat status {};
    return fstatat(folder, name, &status, AT_SYMLINK_NOFOLLOW) == 0 &&
           status.st_ino == expected.st_ino && status.st_dev == expected.st_dev &&
           status.st_uid == expected.st_uid && status.st_size == expected.st_size;
}

// A second name of the earlier tree's entry `entry`, made only when the new name turns out
// to be the file that was listed or opened (`expected`): between the look and the link,
// anyone who may write the earlier tree could have put a file of their own under the name.
// Such a name is taken away again. False with errno set when no second name was made.
// `othersMayRename`: whether anyone but the user may rename entries in the folders on the
// path; where no one may, the name is the file that was looked at, and is not looked at
// again.
bool LinkedAsExpected(int earlier, int fresh, const std::string& path, const struct stat& expected,
                      const SystemCalls& calls, bool othersMayRename = true) {
    if (calls.Link(earlier, path.c_str(), fresh, path.c_str()) != 0)
        return false;
    if (!othersMayRename || IsSameFile(fresh, path.c_str(), expected))
        return true;
    calls.UnlinkAt(fresh, path.c_str(), 0);
    errno = ESTALE;
    return false;
}

// Puts an earlier file, which the builder does not write, into the fresh tree: as a second
// name of the same file, so that a create killed now leaves it in the earlier tree too. A
// link comes as a link, never as what it points to. Another user's file comes as a copy of
// the user's own: nothing in the tree is a file that someone else may change.
bool KeepEarlierFile(int earlier, int fresh, const TreeEntry& entry, const struct stat& carried,
                     const SystemCalls& calls) {
    if (IsOwnEntry(entry.status) &&
        LinkedAsExpected(earlier, fresh, entry.path, entry.status, calls))
        return true;
    // No second name across file systems, on those without links, for a name that changed
    // since it was listed, or for another user's file: a copy does.
    if (IsOwnEntry(entry.status) && errno != EXDEV && errno != EMLINK && errno != ESTALE &&
        !LinkUnsupported(errno))
        return false;
    if (S_ISREG(entry.status.st_mode))
        return CopyFile(earlier, fresh, entry, carried, calls);
    if (S_ISLNK(entry.status.st_mode)) {
        std::vector<char> target(static_cast<std::size_t>(entry.status.st_size) + 1);
        const ssize_t length =
            readlinkat(earlier, entry.path.c_str(), target.data(), target.size());
        if (length < 0 || static_cast<std::size_t>(length) >= target.size())
            return false;
        target[static_cast<std::size_t>(length)] = '\0';
        return calls.Symlink(target.data(), fresh, entry.path.c_str()) == 0;
    }
    return false;
}

class FreshTree {
  public:
    // `earlierTree`: the earlier tree's folder, or -1 when there is none; `earlierRoot`: its
    // status as listed (nullptr: none). `widest`: the mode a new folder gets here.
    // `folderOwner`: the quiz folder's owner.
    FreshTree(int fresh, int earlierTree, const struct stat* earlierRoot,
              const std::string& treePath, const std::vector<TreeEntry>& earlier, mode_t widest,
              uid_t folderOwner, const SystemCalls& calls)
        : fresh_(fresh),
          earlierTree_(earlierTree),
          treePath_(treePath),
          calls_(calls),
          widest_(widest),
          folderOwner_(folderOwner),
          earlierRoot_(earlierRoot) {
        for (const TreeEntry& entry : earlier)
            earlier_.emplace(entry.path, &entry.status);
    }

    Result<> Write(const std::vector<OutputFile>& tree) {
        std::optional<EarlierPageComparison> comparison;
        if (earlierTree_ >= 0) {
            std::vector<const struct stat*> candidates;
            candidates.reserve(tree.size());
            for (const OutputFile& file : tree) {
                const struct stat* earlier = Earlier(file.name);
                candidates.push_back(earlier != nullptr && MayKeep(file, *earlier) ? earlier
                                                                                   : nullptr);
            }
            comparison.emplace(earlierTree_, tree, std::move(candidates), calls_);
        }
        for (std::size_t index = 0; index < tree.size(); ++index) {
            const OutputFile& file = tree[index];
            for (std::size_t slash = file.name.find('/'); slash != std::string::npos;
                 slash = file.name.find('/', slash + 1)) {
                if (!MakeFolder(file.name.substr(0, slash)))
                    return Failure("make the folder", file.name.substr(0, slash));
            }
            const struct stat* earlier = Earlier(file.name);
            if (comparison && !keepRefused_ && KeepUnchangedFile(file, *comparison, index))
                continue;
            FileDescriptor out(calls_.OpenAt(fresh_, file.name.c_str(),
                                             O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
            if (!out || (earlier != nullptr && S_ISREG(earlier->st_mode) &&
                         !LikeANewFile(out.get(), *earlier) &&
                         !TakeModeAndOwner(out.get(), Carried(*earlier), calls_)))
                return Failure("write", file.name);
            if (!WriteAll(out.get(), file.bytes, calls_) || out.Close() != 0)
                return Failure("write", file.name);
        }
        return Result<>::Made();
    }

    Result<> KeepAuthorsFiles(int earlierTree, const std::vector<TreeEntry>& earlier,
                              const std::vector<OutputFile>& tree) {
        std::unordered_set<std::string_view> written;
        for (const OutputFile& file : tree)
            written.insert(file.name);
        // Made only when the earlier tree holds a file that the tree does not write.
        std::unordered_set<std::string> shapes;
        const auto isOtherPage = [&](const std::string& path) {
            if (shapes.empty()) {
                for (const OutputFile& file : tree)
                    shapes.insert(DigitsBlurred(file.name));
            }
            return shapes.contains(DigitsBlurred(path));
        };
        for (const TreeEntry& entry : earlier) {
            if (S_ISDIR(entry.status.st_mode)) {
                if (!MakeFolder(entry.path))
                    return Failure("make the folder", entry.path);
            } else if (S_ISLNK(entry.status.st_mode) && folders_.contains(entry.path)) {
                // A link where the book needs a folder of its own: the folder takes its
                // place, and what it points to stays as it is.
                continue;
            } else if (!written.contains(entry.path) && !isOtherPage(entry.path) &&
                       !KeepEarlierFile(earlierTree, fresh_, entry, Carried(entry.status),
                                        calls_)) {
                return Failure("keep", entry.path);
            }
        }
        return Result<>::Made();
    }

    // Last, so that a folder that the author made read-only still took its files.
    Result<> TakeFolderModes() {
        for (const std::string& path : folders_) {
            const struct stat* earlier = Earlier(path);
            if (earlier == nullptr || !S_ISDIR(earlier->st_mode))
                continue;
            const FileDescriptor folder(calls_.OpenAt(
                fresh_, path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC, 0));
            if (!folder || !TakeModeAndOwner(folder.get(), Carried(*earlier), calls_))
                return Failure("write", path);
        }
        return Result<>::Made();
    }

    // What a file or folder of the fresh tree takes over from the earlier one it replaces:
    // its mode, with no permission that a new folder here would not get (the user's umask,
    // or the folder's default access list, bounds what a tree carries over), and its owner
    // and group when they are the user's or the quiz folder's owner's (a create run with
    // sudo leaves the author's files the author's). Anyone else's stays the user's own:
    // nothing in the tree is given to someone who put a file of theirs under its name.
    struct stat Carried(const struct stat& earlier) const {
        struct stat carried = earlier;
        carried.st_mode =
            (earlier.st_mode & ~07777) | (earlier.st_mode & 07000) | (earlier.st_mode & widest_);
        if (earlier.st_uid != self_ && earlier.st_uid != folderOwner_) {
            carried.st_uid = self_;
            carried.st_gid = getegid();
        }
        return carried;
    }

  private:
    // A file that the earlier tree holds with the very bytes it is to have comes into the
    // fresh tree as a second name of that file: a repeated create of pages the author
    // left alone then neither makes nor removes a file for each, which was most of its
    // time. It keeps its mode, owner and group, as a new page takes them over. Only a
    // file of the user's own with no other name and no permission beyond a new folder's is
    // taken, so that nothing in the tree shares its file with anything outside; whatever
    // else is found is written anew. The second name is checked to be the file opened.
    bool MayKeep(const OutputFile& file, const struct stat& earlier) const {
        return S_ISREG(earlier.st_mode) && earlier.st_nlink == 1 && earlier.st_uid == self_ &&
               (earlier.st_mode & 0777 & ~widest_) == 0 &&
               static_cast<std::uint64_t>(earlier.st_size) == file.bytes.size();
    }

    // Links in `file`, the tree's `index`-th, when the comparison found the earlier page of
    // its name to hold its bytes.
    bool KeepUnchangedFile(const OutputFile& file, EarlierPageComparison& comparison,
                           std::size_t index) {
        const PageVerdict& verdict = comparison.VerdictFor(index);
        // What the file system cannot do for one page it cannot do for the next.
        if (verdict.bytes == CachedBytes::kCannotTell) {
            keepRefused_ = true;
            comparison.Stop();
        }
        if (verdict.bytes != CachedBytes::kSame)
            return false;
        if (LinkedAsExpected(earlierTree_, fresh_, file.name, verdict.opened, calls_,
                             OthersMayRenameIn(file.name)))
            return true;
        if (errno == EXDEV || LinkUnsupported(errno)) {
            keepRefused_ = true;
            comparison.Stop();
        }
        return false;
    }

    // Whether a page that replaces `earlier` already has its mode, owner and group as
    // created: a repeated create of pages the author left alone changes nothing, and the
    // thousands of changes it would make each cost a journal entry. The new files' mode
    // is learnt from the first one.
    bool LikeANewFile(int descriptor, const struct stat& earlier) {
        if (!createdMode_) {
            struct stat created {};
            if (fstat(descriptor, &created) != 0)
                return false;
            createdMode_ = created.st_mode & 07777;
            createdOwner_ = created.st_uid;
            createdGroup_ = created.st_gid;
        }
        return (earlier.st_mode & 07777) == *createdMode_ && earlier.st_uid == createdOwner_ &&
               earlier.st_gid == createdGroup_;
    }

    // Whether anyone but the user may rename an entry of the earlier tree in the folders on
    // the way to `path`: a folder of someone else's, or one that its group or others may
    // write (an access list that lets someone write shows in the group's bits).
    bool OthersMayRenameIn(const std::string& path) {
        const std::size_t slash = path.rfind('/');
        const std::string parent =
            slash == std::string::npos ? std::string() : path.substr(0, slash);
        if (const auto known = othersMayRename_.find(parent); known != othersMayRename_.end())
            return known->second;
        bool may = earlierRoot_ == nullptr || earlierRoot_->st_uid != self_ ||
                   (earlierRoot_->st_mode & 022) != 0;
        for (std::size_t at = parent.find('/'); !parent.empty() && !may;
             at = parent.find('/', at + 1)) {
            const struct stat* folder =
                Earlier(at == std::string::npos ? parent : parent.substr(0, at));
            may = folder == nullptr || !S_ISDIR(folder->st_mode) || folder->st_uid != self_ ||
                  (folder->st_mode & 022) != 0;
            if (at == std::string::npos)
                break;
        }
        othersMayRename_.emplace(parent, may);
        return may;
    }

    const struct stat* Earlier(const std::string& path) const {
        const auto found = earlier_.find(path);
        return found == earlier_.end() ? nullptr : found->second;
    }

    bool MakeFolder(const std::string& path) {
        if (!folders_.insert(path).second)
            return true;
        return calls_.MkdirAt(fresh_, path.c_str(), 0777) == 0 || errno == EEXIST;
    }

    Result<> Failure(std::string_view action, const std::string& path) const {
        return FileFailure(action, JoinPath(treePath_, path), errno);
    }

    int fresh_;
    int earlierTree_;
    std::string treePath_;
    bool keepRefused_ = false;  // the file system takes no second name or tells no cached read
    const SystemCalls& calls_;
    mode_t widest_;
    uid_t folderOwner_;
    uid_t self_ = geteuid();
    std::optional<mode_t> createdMode_;
    uid_t createdOwner_ = 0;
    gid_t createdGroup_ = 0;
    std::unordered_map<std::string, const struct stat*> earlier_;
    std::unordered_set<std::string> folders_;
    std::unordered_map<std::string, bool> othersMayRename_;  // by folder of the earlier tree
    const struct stat* earlierRoot_;  // the earlier tree's folder as listed; nullptr: none
};

// The fresh tree's folder is the user's alone until it is whole: nobody else can put a
// file or folder of theirs into it while it is written, whatever the user's umask lets the
// folders in it be. It gets its own mode last.
int MakeFreshFolder(int folder, std::string& freshName, const SystemCalls& calls) {
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        freshName = UnfinishedName(UnfinishedKind::kTree, attempt);
        if (calls.MkdirAt(folder, freshName.c_str(), 0700) == 0)
            return calls.OpenAt(folder, freshName.c_str(),
                                O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC, 0);
        if (errno != EEXIST)
            return -1;
    }
    errno = EEXIST;
    return -1;
}

// The permissions that a new folder gets in the open folder `fresh`: those a mode of 0777
// keeps under the user's umask, or the folder's default access list. Learnt from a folder
// made and removed again, since the umask cannot be read without changing it.
bool NewFolderMode(int fresh, mode_t& mode, const SystemCalls& calls) {
    constexpr const char* kProbe = ".zandel-mode";
    struct stat made {};
    if (calls.MkdirAt(fresh, kProbe, 0777) != 0)
        return false;
    const bool known = fstatat(fresh, kProbe, &made, AT_SYMLINK_NOFOLLOW) == 0;
    const int error = errno;
    if (calls.UnlinkAt(fresh, kProbe, AT_REMOVEDIR) != 0 || !known) {
        if (!known)
            errno = error;
        return false;
    }
    mode = made.st_mode & 0777;
    return true;
}

}  // namespace

Result<> WriteFreshTree(int folder, const std::string& folderPath,
                        const std::vector<OutputFile>& tree, std::string& freshName,
                        const SystemCalls& calls) {
    const std::string treeName(kTreeFolder);
    const std::string treePath = JoinPath(folderPath, treeName);
    std::vector<TreeEntry> earlierEntries;
    struct stat earlierRoot {};
    // Never through a link: its target's files would come into the quiz folder.
    const FileDescriptor earlier(
        openat(folder, treeName.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!earlier && errno != ENOENT)
        return FileFailure("read", treePath, errno);
    if (earlier) {
        if (fstat(earlier.get(), &earlierRoot) != 0)
            return FileFailure("read", treePath, errno);
        if (std::string refusal = ListEarlierTree(earlier.get(), treePath, earlierEntries);
            !refusal.empty())
            return Result<>::Refused(std::move(refusal));
        std::vector<std::string_view> names;
        names.reserve(tree.size());
        for (const OutputFile& file : tree)
            names.push_back(file.name);
        if (const Result<> kinds = CheckTreeKinds(earlierEntries, names, treePath); !kinds)
            return Result<>::Refused(kinds.reason());
    }
    struct stat quizFolder {};
    if (fstat(folder, &quizFolder) != 0)
        return FileFailure("read", folderPath, errno);

    FileDescriptor fresh(MakeFreshFolder(folder, freshName, calls));
    if (!fresh)
        return FileFailure("make the folder", treePath, errno);
    mode_t widest = 0;
    Result<> status = NewFolderMode(fresh.get(), widest, calls)
                          ? Result<>::Made()
                          : FileFailure("make the folder", treePath, errno);
    FreshTree writer(fresh.get(), earlier ? earlier.get() : -1, earlier ? &earlierRoot : nullptr,
                     treePath, earlierEntries, widest, quizFolder.st_uid, calls);
    if (status.made())
        status = writer.Write(tree);
    if (status.made() && earlier)
        status = writer.KeepAuthorsFiles(earlier.get(), earlierEntries, tree);
    if (status.made())
        status = writer.TakeFolderModes();
    if (status.made() &&
        !(earlier
              ? TakeModeAndOwner(fresh.get(), writer.Carried(earlierRoot), calls)
              : calls.Fchmod(fresh.get(), widest) == 0 || errno == EPERM || errno == EOPNOTSUPP))
        status = FileFailure("write", treePath, errno);
    if (!status.made()) {
        fresh = FileDescriptor();
        RemoveFolderTree(folder, freshName, calls);
    }
    return status;
}
