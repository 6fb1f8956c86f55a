/*
 * Opens, appends to and creates files on paths whose entry may change at any moment. Both opening
 * functions look at the entry by its path, open it without waiting, and then check the open
 * descriptor again, because only that second check speaks about the object really held. Failures
 * come back as a result value with the system's words in `reason`. The folder maker likewise
 * judges by what is there at the end, not by each step.
 */
#include "platform/careful_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/file_descriptor.h"

namespace platform {
namespace {

// Why anything but a regular file is refused, in the words the system has for it.
std::string NotARegularFileReason(mode_t mode) {
    if (S_ISDIR(mode)) {
        return std::strerror(EISDIR);
    }
    if (S_ISLNK(mode)) {
        return "a symbolic link, which is not followed for writing";
    }
    return S_ISFIFO(mode) ? "a named pipe, not a regular file" : "not a regular file";
}

// Asks the descriptor, not the path, so a swap of the entry after the open cannot change the
// answer.
bool IsRegularFile(int descriptor, std::string& reason) {
    struct stat status {};
    if (::fstat(descriptor, &status) != 0) {
        reason = std::strerror(errno);
        return false;
    }
    if (!S_ISREG(status.st_mode)) {
        reason = NotARegularFileReason(status.st_mode);
        return false;
    }
    return true;
}

bool WriteAll(int descriptor, const std::string& bytes, std::string& reason) {
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t step = ::write(descriptor, bytes.data() + written, bytes.size() - written);
        if (step < 0 && errno == EINTR) {
            continue;
        }
        // A write may take only part of the bytes, which the loop continues from. A step of 0
        // counts as a failure, since repeating it could loop forever.
        if (step <= 0) {
            reason = step < 0 ? std::strerror(errno) : "nothing could be written";
            return false;
        }
        written += static_cast<std::size_t>(step);
    }
    return true;
}

}  // namespace

OwnedFile OpenRegularFileForReading(const std::string& path, std::string& reason, bool* absent,
                                    const BetweenLookAndOpen& betweenLookAndOpen) {
    struct stat status {};
    const bool there = ::stat(path.c_str(), &status) == 0;
    if (absent != nullptr) {
        *absent = !there && errno == ENOENT;
    }
    if (!there) {
        reason = std::strerror(errno);
        return nullptr;
    }
    if (!S_ISREG(status.st_mode)) {
        reason = NotARegularFileReason(status.st_mode);
        return nullptr;
    }
    if (betweenLookAndOpen) {
        betweenLookAndOpen();
    }
    // Should the entry be swapped for a pipe in between, the open still does not wait.
    FileDescriptor descriptor(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (descriptor.get() < 0) {
        reason = std::strerror(errno);
        return nullptr;
    }
    if (!IsRegularFile(descriptor.get(), reason)) {
        return nullptr;
    }
    // O_NONBLOCK was needed only for the open. It is cleared in the flags read back from the
    // descriptor, so that the other status flags stay as they are.
    if (::fcntl(descriptor.get(), F_SETFL, ::fcntl(descriptor.get(), F_GETFL) & ~O_NONBLOCK) != 0) {
        reason = std::strerror(errno);
        return nullptr;
    }
    OwnedFile file(::fdopen(descriptor.get(), "rb"));
    if (!file) {
        reason = std::strerror(errno);
        return nullptr;
    }
    // Given up only after fdopen has succeeded: from here on the stream owns the descriptor, and
    // FileCloser closes both.
    descriptor.Release();
    return file;
}

AppendOutcome AppendToRegularFile(const std::string& path, const std::string& header,
                                  const std::string& bytes, std::string& reason,
                                  const BetweenLookAndOpen& betweenLookAndOpen) {
    // O_NOFOLLOW and O_EXCL both refuse a symbolic link as the last part of the path, so
    // nothing is written or created through one; O_NONBLOCK keeps a named pipe from
    // holding the open until a reader comes.
    constexpr int kFlags = O_WRONLY | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    bool created = true;
    // Trying the exclusive creation first lets the system decide in one step whether the file is
    // new, and so whether the header has to be written.
    int opened = ::open(path.c_str(), kFlags | O_CREAT | O_EXCL, 0600);
    if (opened < 0 && errno == EEXIST) {
        created = false;
        // Looked at first, so that a device is never opened at all.
        struct stat status {};
        if (::lstat(path.c_str(), &status) != 0) {
            reason = std::strerror(errno);
            return AppendOutcome::kRefused;
        }
        if (!S_ISREG(status.st_mode)) {
            reason = NotARegularFileReason(status.st_mode);
            return AppendOutcome::kRefused;
        }
        if (betweenLookAndOpen) {
            betweenLookAndOpen();
        }
        // Without O_CREAT, a file removed since the look makes this open fail instead of coming
        // back as a new file that lacks its header.
        opened = ::open(path.c_str(), kFlags);
    }
    if (opened < 0) {
        reason = errno == ELOOP ? NotARegularFileReason(S_IFLNK) : std::strerror(errno);
        return AppendOutcome::kRefused;
    }
    FileDescriptor descriptor(opened);
    if (!IsRegularFile(descriptor.get(), reason) ||
        !WriteAll(descriptor.get(), created ? header + bytes : bytes, reason)) {
        return AppendOutcome::kRefused;
    }
    // Closed by hand because some file systems report a failed write only here. Release keeps the
    // descriptor from being closed a second time.
    if (::close(descriptor.Release()) != 0) {
        reason = std::strerror(errno);
        return AppendOutcome::kRefused;
    }
    return created ? AppendOutcome::kCreated : AppendOutcome::kAppended;
}

bool MakeFolders(const std::string& path, unsigned mode, std::string& reason) {
    int failure = 0;
    // The search starts at 1 to pass over the slash of an absolute path: "/a/b" makes "/a", then
    // "/a/b" when no further slash is found. A failed step does not end the loop, because mkdir
    // may be refused for an upper folder that is already there; the stat below decides.
    for (std::size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
        const std::string folder = path.substr(0, end);
        if (::mkdir(folder.c_str(), static_cast<mode_t>(mode)) != 0 && errno != EEXIST) {
            failure = errno;
        }
        if (end == std::string::npos) {
            break;
        }
    }
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        reason = std::strerror(failure != 0 ? failure : errno);
        return false;
    }
    if (!S_ISDIR(status.st_mode)) {
        reason = std::strerror(ENOTDIR);
        return false;
    }
    return true;
}

}  // namespace platform
