#include "builder/write/output_tree.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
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
#include "builder/write/file_output.h"
#include "builder/write/folder_removal.h"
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

bool CopyFile(int from, int to, const TreeEntry& entry, const SystemCalls& calls) {
    const FileDescriptor source(
        calls.OpenAt(from, entry.path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC, 0));
    if (!source)
        return false;
    FileDescriptor copy(
        calls.OpenAt(to, entry.path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (!copy || !TakeModeAndOwner(copy.get(), entry.status, calls))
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

// Puts an earlier file, which the builder does not write, into the fresh tree: as a second
// name of the same file, so that a create killed now leaves it in the earlier tree too. A
// link comes as a link, never as what it points to.
bool KeepEarlierFile(int earlier, int fresh, const TreeEntry& entry, const SystemCalls& calls) {
    if (calls.Link(earlier, entry.path.c_str(), fresh, entry.path.c_str()) == 0)
        return true;
    // No second name across file systems, on those without links, or for another user's
    // file where links are protected: a copy does.
    if (errno != EXDEV && errno != EMLINK && !LinkUnsupported(errno))
        return false;
    if (S_ISREG(entry.status.st_mode))
        return CopyFile(earlier, fresh, entry, calls);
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

enum class CachedBytes {
    kSame,
    kDifferent,   // or not all in the page cache
    kCannotTell,  // the file system answers no read that must not wait (tmpfs)
};

// Whether the file open at `descriptor` holds exactly `bytes`, read only from what the
// page cache holds: a page that would have to come from the disk is written anew instead,
// which is never slower.
CachedBytes CompareCachedBytes(int descriptor, std::string_view bytes, std::string& buffer) {
    buffer.resize(bytes.size() + 1);  // one byte more tells a longer file
    std::size_t got = 0;
    while (got < buffer.size()) {
        iovec part{buffer.data() + got, buffer.size() - got};
        const ssize_t step = preadv2(descriptor, &part, 1, static_cast<off_t>(got), RWF_NOWAIT);
        if (step < 0 && errno == EINTR)
            continue;
        if (step < 0)
            return errno == EOPNOTSUPP ? CachedBytes::kCannotTell : CachedBytes::kDifferent;
        if (step == 0)
            break;
        got += static_cast<std::size_t>(step);
    }
    return got == bytes.size() && std::memcmp(buffer.data(), bytes.data(), got) == 0
               ? CachedBytes::kSame
               : CachedBytes::kDifferent;
}

class FreshTree {
  public:
    // `earlierTree`: the earlier tree's folder, or -1 when there is none.
    FreshTree(int fresh, int earlierTree, const std::string& treePath,
              const std::vector<TreeEntry>& earlier, const SystemCalls& calls)
        : fresh_(fresh), earlierTree_(earlierTree), treePath_(treePath), calls_(calls) {
        for (const TreeEntry& entry : earlier)
            earlier_.emplace(entry.path, &entry.status);
    }

    WriteStatus Write(const std::vector<OutputFile>& tree) {
        for (const OutputFile& file : tree) {
            for (std::size_t slash = file.name.find('/'); slash != std::string::npos;
                 slash = file.name.find('/', slash + 1)) {
                if (!MakeFolder(file.name.substr(0, slash)))
                    return Failure("make the folder", file.name.substr(0, slash));
            }
            const struct stat* earlier = Earlier(file.name);
            if (earlier != nullptr && KeepUnchangedFile(file, *earlier))
                continue;
            FileDescriptor out(calls_.OpenAt(fresh_, file.name.c_str(),
                                             O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
            if (!out || (earlier != nullptr && S_ISREG(earlier->st_mode) &&
                         !LikeANewFile(out.get(), *earlier) &&
                         !TakeModeAndOwner(out.get(), *earlier, calls_)))
                return Failure("write", file.name);
            if (!WriteAll(out.get(), file.bytes, calls_) || out.Close() != 0)
                return Failure("write", file.name);
        }
        return WriteStatus::Success();
    }

    WriteStatus KeepAuthorsFiles(int earlierTree, const std::vector<TreeEntry>& earlier,
                                 const std::vector<OutputFile>& tree) {
        std::unordered_set<std::string> written, shapes;
        for (const OutputFile& file : tree) {
            written.insert(file.name);
            shapes.insert(DigitsBlurred(file.name));
        }
        for (const TreeEntry& entry : earlier) {
            if (S_ISDIR(entry.status.st_mode)) {
                if (!MakeFolder(entry.path))
                    return Failure("make the folder", entry.path);
            } else if (S_ISLNK(entry.status.st_mode) && folders_.contains(entry.path)) {
                // A link where the book needs a folder of its own: the folder takes its
                // place, and what it points to stays as it is.
                continue;
            } else if (!written.contains(entry.path) &&
                       !shapes.contains(DigitsBlurred(entry.path)) &&
                       !KeepEarlierFile(earlierTree, fresh_, entry, calls_)) {
                return Failure("keep", entry.path);
            }
        }
        return WriteStatus::Success();
    }

    // Last, so that a folder that the author made read-only still took its files.
    WriteStatus TakeFolderModes() {
        for (const std::string& path : folders_) {
            const struct stat* earlier = Earlier(path);
            if (earlier == nullptr || !S_ISDIR(earlier->st_mode))
                continue;
            const FileDescriptor folder(calls_.OpenAt(
                fresh_, path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC, 0));
            if (!folder || !TakeModeAndOwner(folder.get(), *earlier, calls_))
                return Failure("write", path);
        }
        return WriteStatus::Success();
    }

  private:
    // A file that the earlier tree holds with the very bytes it is to have comes into the
    // fresh tree as a second name of that file: a repeated create of pages the author
    // left alone then neither makes nor removes a file for each, which was most of its
    // time. It keeps its mode, owner and group, as a new page takes them over. Only a
    // file of the user's own with no other name is taken, so that nothing in the tree
    // shares its file with anything outside; whatever else is found is written anew.
    bool KeepUnchangedFile(const OutputFile& file, const struct stat& earlier) {
        if (earlierTree_ < 0 || keepRefused_ || !S_ISREG(earlier.st_mode) ||
            earlier.st_nlink != 1 || earlier.st_uid != geteuid() ||
            static_cast<std::uint64_t>(earlier.st_size) != file.bytes.size())
            return false;
        const FileDescriptor page(calls_.OpenAt(earlierTree_, file.name.c_str(),
                                                O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0));
        struct stat opened {};
        if (!page || fstat(page.get(), &opened) != 0 || opened.st_ino != earlier.st_ino ||
            opened.st_dev != earlier.st_dev || opened.st_nlink != 1 || !S_ISREG(opened.st_mode))
            return false;
        const CachedBytes compared = CompareCachedBytes(page.get(), file.bytes, readBuffer_);
        // What the file system cannot do for one page it cannot do for the next.
        if (compared == CachedBytes::kCannotTell)
            keepRefused_ = true;
        if (compared != CachedBytes::kSame)
            return false;
        if (calls_.Link(earlierTree_, file.name.c_str(), fresh_, file.name.c_str()) == 0)
            return true;
        if (errno == EXDEV || LinkUnsupported(errno))
            keepRefused_ = true;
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

    const struct stat* Earlier(const std::string& path) const {
        const auto found = earlier_.find(path);
        return found == earlier_.end() ? nullptr : found->second;
    }

    bool MakeFolder(const std::string& path) {
        if (!folders_.insert(path).second)
            return true;
        return calls_.MkdirAt(fresh_, path.c_str(), 0777) == 0 || errno == EEXIST;
    }

    WriteStatus Failure(std::string_view action, const std::string& path) const {
        return FileFailure(action, JoinPath(treePath_, path), errno);
    }

    int fresh_;
    int earlierTree_;
    std::string treePath_;
    std::string readBuffer_;
    bool keepRefused_ = false;  // the file system takes no second name or tells no cached read
    const SystemCalls& calls_;
    std::optional<mode_t> createdMode_;
    uid_t createdOwner_ = 0;
    gid_t createdGroup_ = 0;
    std::unordered_map<std::string, const struct stat*> earlier_;
    std::unordered_set<std::string> folders_;
};

int MakeFreshFolder(int folder, std::string& freshName, const SystemCalls& calls) {
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        freshName = UnfinishedName(UnfinishedKind::kTree, attempt);
        if (calls.MkdirAt(folder, freshName.c_str(), 0777) == 0)
            return calls.OpenAt(folder, freshName.c_str(),
                                O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC, 0);
        if (errno != EEXIST)
            return -1;
    }
    errno = EEXIST;
    return -1;
}

}  // namespace

WriteStatus WriteFreshTree(int folder, const std::string& folderPath,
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
            return WriteStatus::Failure(std::move(refusal));
    }

    FileDescriptor fresh(MakeFreshFolder(folder, freshName, calls));
    if (!fresh)
        return FileFailure("make the folder", treePath, errno);
    FreshTree writer(fresh.get(), earlier ? earlier.get() : -1, treePath, earlierEntries, calls);
    WriteStatus status = writer.Write(tree);
    if (status.ok && earlier)
        status = writer.KeepAuthorsFiles(earlier.get(), earlierEntries, tree);
    if (status.ok)
        status = writer.TakeFolderModes();
    if (status.ok && earlier && !TakeModeAndOwner(fresh.get(), earlierRoot, calls))
        status = FileFailure("write", treePath, errno);
    if (!status.ok) {
        fresh = FileDescriptor();
        RemoveFolderTree(folder, freshName, calls);
    }
    return status;
}
