// The write stage's system calls for tests: each call recorded, any one made to fail with a
// chosen error, file systems without the exchange, the rename that replaces nothing, links
// or reads from the page cache played, and processes that run as another user.
#pragma once

#include <sys/types.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "builder/write/system_calls.h"

enum class Call {
    kOpen,
    kWrite,
    kFsync,
    kRename,
    kLink,
    kSymlink,
    kUnlink,
    kMkdir,
    kFchown,
    kFchmod,
    kKill,
    kFlock,
    kReadCached
};

struct RecordedCall {
    Call call;
    std::string name;  // the entry, or the file of the descriptor ("" for one opened elsewhere)
    unsigned flags = 0;
    std::string to;  // a rename's or link's new name
};

class FaultySystemCalls : public SystemCalls {
  public:
    // What the file system lacks: its answer to RENAME_EXCHANGE and RENAME_NOREPLACE (0:
    // it has them), and to a link (0: it has them).
    int renameFlagError = 0;
    int linkError = 0;
    // Its answer to a read that must not wait: 0, every page is in the page cache (whatever
    // the file system under the test answers); EOPNOTSUPP, it cannot tell (tmpfs); EAGAIN,
    // no page is in the cache.
    int cachedReadError = 0;
    // Processes that run as another user: kill answers EPERM.
    std::set<pid_t> othersProcesses;
    // A wait before the first rename to this name, to let another create overlap.
    std::string pauseBeforeRenameTo;
    int pauseMilliseconds = 0;

    // The `index`-th call (from 0) of `call` fails with `error`.
    void FailAt(Call call, int index, int error) {
        failCall_ = call;
        failIndex_ = index;
        failError_ = error;
    }

    const std::vector<RecordedCall>& record() const { return record_; }
    int CountOf(Call call) const;

    int OpenAt(int folder, const char* name, int flags, mode_t mode) const override;
    ssize_t Write(int descriptor, const void* bytes, std::size_t size) const override;
    int Fsync(int descriptor) const override;
    int Rename(int folder, const char* from, const char* to, unsigned flags) const override;
    int Link(int fromFolder, const char* from, int toFolder, const char* to) const override;
    int Symlink(const char* target, int folder, const char* name) const override;
    int UnlinkAt(int folder, const char* name, int flags) const override;
    int MkdirAt(int folder, const char* name, mode_t mode) const override;
    int Fchown(int descriptor, uid_t owner, gid_t group) const override;
    int Fchmod(int descriptor, mode_t mode) const override;
    int Kill(pid_t process, int signal) const override;
    int Flock(int descriptor, int operation) const override;
    ssize_t ReadCached(int descriptor, void* bytes, std::size_t size, off_t offset) const override;

  private:
    // Records the call; true when it is the one to fail, errno then set.
    bool Fails(Call call, std::string name, unsigned flags = 0, std::string to = {}) const;
    std::string NameOf(int descriptor) const;

    Call failCall_ = Call::kOpen;
    int failIndex_ = -1;
    int failError_ = 0;
    mutable std::vector<RecordedCall> record_;
    mutable std::map<int, std::string> names_;
    mutable bool paused_ = false;
};
