// The system calls by which the write stage changes the disk, and the read by which it tells
// a page left as it was, behind one interface: the write stage takes it as a parameter, the
// system's own by default, so that a test can make any one call fail with a chosen error at
// a chosen step and see what the stage leaves, or play a kind of file system it is not on.
#pragma once

#include <sys/types.h>

#include <cstddef>

class SystemCalls {
  public:
    virtual ~SystemCalls() = default;

    virtual int OpenAt(int folder, const char* name, int flags, mode_t mode) const;
    virtual ssize_t Write(int descriptor, const void* bytes, std::size_t size) const;
    virtual int Fsync(int descriptor) const;
    // renameat2 within one folder; `flags` 0, RENAME_NOREPLACE or RENAME_EXCHANGE.
    virtual int Rename(int folder, const char* from, const char* to, unsigned flags) const;
    // A second name, never following a link: a link gets a second name of its own.
    virtual int Link(int fromFolder, const char* from, int toFolder, const char* to) const;
    virtual int Symlink(const char* target, int folder, const char* name) const;
    virtual int UnlinkAt(int folder, const char* name, int flags) const;
    virtual int MkdirAt(int folder, const char* name, mode_t mode) const;
    virtual int Fchown(int descriptor, uid_t owner, gid_t group) const;
    virtual int Fchmod(int descriptor, mode_t mode) const;
    // Whether a process runs: kill with signal 0.
    virtual int Kill(pid_t process, int signal) const;
    virtual int Flock(int descriptor, int operation) const;
    // preadv2 with RWF_NOWAIT: only bytes the page cache holds. EAGAIN where a page would
    // have to come from the disk; EOPNOTSUPP where the file system cannot tell (tmpfs).
    virtual ssize_t ReadCached(int descriptor, void* bytes, std::size_t size, off_t offset) const;
};

// The system's own calls; it holds no state.
const SystemCalls& RealSystemCalls();
