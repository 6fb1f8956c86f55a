/*
 * Hands every call straight to the system and leaves its result and errno untouched. Nothing is
 * retried here: callers such as CompareCachedBytes loop on EINTR and short counts themselves, and
 * PutInPlace picks its fallback by errno.
 */
#include "builder/write/system_calls.h"

#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

int SystemCalls::OpenAt(int folder, const char* name, int flags, mode_t mode) const {
    return ::openat(folder, name, flags, mode);
}

ssize_t SystemCalls::Write(int descriptor, const void* bytes, std::size_t size) const {
    return ::write(descriptor, bytes, size);
}

int SystemCalls::Fsync(int descriptor) const {
    return ::fsync(descriptor);
}

// Both names lie in the one `folder`, so a rename here never moves an output between folders.
int SystemCalls::Rename(int folder, const char* from, const char* to, unsigned flags) const {
    return ::renameat2(folder, from, folder, to, flags);
}

// With flags 0 a symbolic link at `from` gets the second name itself; its target is not followed.
int SystemCalls::Link(int fromFolder, const char* from, int toFolder, const char* to) const {
    return ::linkat(fromFolder, from, toFolder, to, 0);
}

int SystemCalls::Symlink(const char* target, int folder, const char* name) const {
    return ::symlinkat(target, folder, name);
}

int SystemCalls::UnlinkAt(int folder, const char* name, int flags) const {
    return ::unlinkat(folder, name, flags);
}

int SystemCalls::MkdirAt(int folder, const char* name, mode_t mode) const {
    return ::mkdirat(folder, name, mode);
}

int SystemCalls::Fchown(int descriptor, uid_t owner, gid_t group) const {
    return ::fchown(descriptor, owner, group);
}

int SystemCalls::Fchmod(int descriptor, mode_t mode) const {
    return ::fchmod(descriptor, mode);
}

int SystemCalls::Kill(pid_t process, int signal) const {
    return ::kill(process, signal);
}

int SystemCalls::Flock(int descriptor, int operation) const {
    return ::flock(descriptor, operation);
}

// Reads at `offset` without moving the file position. With 8192 bytes asked and only the first
// 4096 cached, it can return 4096; the next call then fails with EAGAIN instead of waiting for the
// disk.
ssize_t SystemCalls::ReadCached(int descriptor, void* bytes, std::size_t size, off_t offset) const {
    iovec part{bytes, size};
    return ::preadv2(descriptor, &part, 1, offset, RWF_NOWAIT);
}

// One object for the whole process: EarlierPageComparison compares its address to decide whether
// to start a thread.
const SystemCalls& RealSystemCalls() {
    static const SystemCalls calls;
    return calls;
}
