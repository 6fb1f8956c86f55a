#include "builder/write/create_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include "builder/common/message_text.h"
#include "builder/common/path_name.h"
#include "builder/write/entry_owner.h"

using platform::FileDescriptor;

namespace {

// How often a waiting create asks again: a create that ends is followed within this time.
constexpr std::chrono::milliseconds kLockPoll(20);
// A create that ends removes the lock's name; the next one opens the name anew.
constexpr int kLockAttempts = 1000;

// The lock's name in the quiz folder: one for each user.
std::string LockName() {
    return ".zandel-lock-" + std::to_string(geteuid());
}

// Why what stands under the lock's name cannot be the user's lock, or "".
std::string LockPlaceRefusal(const struct stat& status, const std::string& path) {
    if (S_ISLNK(status.st_mode) || !S_ISREG(status.st_mode))
        return QuotedName(path) + " is " + EntryKindName(status.st_mode) +
               " under the name of a create's lock: the builder leaves it alone. Remove it.";
    if (!IsOwnEntry(status))
        return QuotedName(path) + " is a file of another user (" + OwnerShown(status) +
               ") under the name of this user's create lock: the builder takes in nothing of "
               "another user's and leaves it alone. Have it removed.";
    return {};
}

std::string SecondsShown(std::chrono::milliseconds limit) {
    const auto seconds = static_cast<std::size_t>((limit.count() + 999) / 1000);
    return CountOf(seconds, "second", "seconds");
}

bool IsSameFile(const struct stat& a, const struct stat& b) {
    return a.st_ino == b.st_ino && a.st_dev == b.st_dev;
}

}  // namespace

std::string WaitingMessage(const std::string& folderPath) {
    return "waiting for another create of " + QuotedName(folderPath);
}

CreateLock::CreateLock(int folder, FileDescriptor file, const SystemCalls& calls)
    : folder_(folder), file_(std::move(file)), calls_(&calls) {}

CreateLock::CreateLock(CreateLock&& other) noexcept
    : folder_(other.folder_), file_(std::move(other.file_)), calls_(other.calls_) {}

CreateLock::~CreateLock() {
    if (file_)
        calls_->UnlinkAt(folder_, LockName().c_str(), 0);
}

Result<CreateLock> CreateLock::Take(int folder, const std::string& folderPath,
                                    const CreateWaiting& waiting, const SystemCalls& calls) {
    const std::string name = LockName();
    const std::string path = JoinPath(folderPath, name);
    const auto start = std::chrono::steady_clock::now();
    bool told = false;
    for (int attempt = 0; attempt < kLockAttempts; ++attempt) {
        // Never through a link, and never waiting for a named pipe's writer.
        FileDescriptor file(calls.OpenAt(
            folder, name.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600));
        struct stat status {};
        if (!file) {
            // Something that is not the user's file stands there, or the folder cannot be
            // written (the create refuses that for itself).
            if (fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0) {
                if (std::string refusal = LockPlaceRefusal(status, path); !refusal.empty())
                    return Result<CreateLock>::Refused(std::move(refusal));
            }
            return Result<CreateLock>::Made(CreateLock(folder, FileDescriptor(), calls));
        }
        if (fstat(file.get(), &status) != 0)
            return Result<CreateLock>::Made(CreateLock(folder, FileDescriptor(), calls));
        if (std::string refusal = LockPlaceRefusal(status, path); !refusal.empty())
            return Result<CreateLock>::Refused(std::move(refusal));
        for (;;) {
            if (calls.Flock(file.get(), LOCK_EX | LOCK_NB) == 0)
                break;
            if (errno == EINTR)
                continue;
            // A file system without such locks: creates do not wait for each other there.
            if (errno != EWOULDBLOCK)
                return Result<CreateLock>::Made(CreateLock(folder, std::move(file), calls));
            if (!told && waiting.waiting)
                waiting.waiting(WaitingMessage(folderPath));
            told = true;
            if (waiting.cancelled && waiting.cancelled())
                return Result<CreateLock>::Refused(
                    "The create of " + QuotedName(folderPath) +
                    " was cancelled while it waited for another: nothing was written.");
            if (std::chrono::steady_clock::now() - start >= waiting.limit)
                return Result<CreateLock>::Refused(
                    "Another create of " + QuotedName(folderPath) + " did not end within " +
                    SecondsShown(waiting.limit) +
                    ": this create gave up, and nothing was written.");
            std::this_thread::sleep_for(kLockPoll);
        }
        // The create that held it removed its name as it ended: the lock is the file that
        // bears the name now.
        struct stat named {};
        if (fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            IsSameFile(named, status))
            return Result<CreateLock>::Made(CreateLock(folder, std::move(file), calls));
    }
    return Result<CreateLock>::Made(CreateLock(folder, FileDescriptor(), calls));
}
