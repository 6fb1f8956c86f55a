/*
 * Apart from a possible wait in Rename, each system call here goes first through Fails, which adds
 * it to record_ and decides whether it is the one to fail. Then come the errors a test has set for
 * links, flagged renames, cached reads or processes, and last the real call. Fsync and ReadCached
 * do not end in the base class: one makes no real call, the other uses pread. OpenAt fills names_,
 * which gives calls on a descriptor a name for the record.
 */
#include "tests/builder/faulty_system_calls.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

int FaultySystemCalls::CountOf(Call call) const {
    return static_cast<int>(std::count_if(
        record_.begin(), record_.end(), [call](const RecordedCall& c) { return c.call == call; }));
}

bool FaultySystemCalls::Fails(Call call, std::string name, unsigned flags, std::string to) const {
    // Counted before the push, so the first call of a kind has index 0: after FailAt(Call::kWrite,
    // 2, ENOSPC) two writes pass and the third fails. The initial failIndex_ of -1 matches no
    // count.
    const int index = CountOf(call);
    record_.push_back({call, std::move(name), flags, std::move(to)});
    if (call != failCall_ || index != failIndex_)
        return false;
    // Set after push_back, whose allocation could change errno.
    errno = failError_;
    return true;
}

std::string FaultySystemCalls::NameOf(int descriptor) const {
    const auto found = names_.find(descriptor);
    return found == names_.end() ? std::string() : found->second;
}

int FaultySystemCalls::OpenAt(int folder, const char* name, int flags, mode_t mode) const {
    if (Fails(Call::kOpen, name))
        return -1;
    const int descriptor = SystemCalls::OpenAt(folder, name, flags, mode);
    // The system hands out closed descriptor numbers again, so a later open replaces the old name.
    if (descriptor >= 0)
        names_[descriptor] = name;
    return descriptor;
}

ssize_t FaultySystemCalls::Write(int descriptor, const void* bytes, std::size_t size) const {
    return Fails(Call::kWrite, NameOf(descriptor)) ? -1
                                                   : SystemCalls::Write(descriptor, bytes, size);
}

int FaultySystemCalls::Fsync(int descriptor) const {
    // Recorded, not made: what reaches the disk is no matter for these tests, and a flush
    // per step would make them slow.
    return Fails(Call::kFsync, NameOf(descriptor)) ? -1 : 0;
}

int FaultySystemCalls::Rename(int folder, const char* from, const char* to, unsigned flags) const {
    // The wait comes once, before the rename is recorded. A flagged rename that renameFlagError
    // will refuse does not use it up, so it is kept for a plain rename to the same name.
    if (!paused_ && !pauseBeforeRenameTo.empty() && pauseBeforeRenameTo == to &&
        (flags == 0 || renameFlagError == 0)) {
        paused_ = true;
        usleep(static_cast<useconds_t>(pauseMilliseconds) * 1000);
    }
    if (Fails(Call::kRename, from, flags, to))
        return -1;
    // A refused rename is in the record too, and an error from FailAt comes before this one.
    if (flags != 0 && renameFlagError != 0) {
        errno = renameFlagError;
        return -1;
    }
    return SystemCalls::Rename(folder, from, to, flags);
}

int FaultySystemCalls::Link(int fromFolder, const char* from, int toFolder, const char* to) const {
    if (Fails(Call::kLink, from, 0, to))
        return -1;
    if (linkError != 0) {
        errno = linkError;
        return -1;
    }
    return SystemCalls::Link(fromFolder, from, toFolder, to);
}

int FaultySystemCalls::Symlink(const char* target, int folder, const char* name) const {
    return Fails(Call::kSymlink, name) ? -1 : SystemCalls::Symlink(target, folder, name);
}

int FaultySystemCalls::UnlinkAt(int folder, const char* name, int flags) const {
    return Fails(Call::kUnlink, name) ? -1 : SystemCalls::UnlinkAt(folder, name, flags);
}

int FaultySystemCalls::MkdirAt(int folder, const char* name, mode_t mode) const {
    return Fails(Call::kMkdir, name) ? -1 : SystemCalls::MkdirAt(folder, name, mode);
}

int FaultySystemCalls::Fchown(int descriptor, uid_t owner, gid_t group) const {
    // Owner and group are recorded in the field for a new name, as in "1000:100".
    return Fails(Call::kFchown, NameOf(descriptor), 0,
                 std::to_string(owner) + ":" + std::to_string(group))
               ? -1
               : SystemCalls::Fchown(descriptor, owner, group);
}

int FaultySystemCalls::Fchmod(int descriptor, mode_t mode) const {
    return Fails(Call::kFchmod, NameOf(descriptor)) ? -1 : SystemCalls::Fchmod(descriptor, mode);
}

int FaultySystemCalls::Kill(pid_t process, int signal) const {
    if (Fails(Call::kKill, std::to_string(process)))
        return -1;
    // The answer is the same for signal 0, which only asks whether the process exists.
    if (othersProcesses.contains(process)) {
        errno = EPERM;
        return -1;
    }
    return SystemCalls::Kill(process, signal);
}

int FaultySystemCalls::Flock(int descriptor, int operation) const {
    return Fails(Call::kFlock, NameOf(descriptor)) ? -1 : SystemCalls::Flock(descriptor, operation);
}

ssize_t FaultySystemCalls::ReadCached(int descriptor, void* bytes, std::size_t size,
                                      off_t offset) const {
    if (Fails(Call::kReadCached, NameOf(descriptor)))
        return -1;
    if (cachedReadError != 0) {
        errno = cachedReadError;
        return -1;
    }
    // pread waits for the disk where it must, so success does not depend on what is cached.
    return pread(descriptor, bytes, size, offset);
}
