// One create of a folder at a time, per user: a second create waits, says so at once, and
// gives up after a limit or when cancelled. The lock is a file of the user's own in the
// quiz folder, open to no one else, so that no one who may only read the folder (nor any
// other user) can hold the user's creates.
#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "builder/common/result.h"
#include "builder/write/system_calls.h"
#include "platform/file_descriptor.h"

// How long a create waits for another create of the same folder before it gives up: many
// times what the largest create takes on a slow disk.
inline constexpr std::chrono::milliseconds kCreateWaitLimit = std::chrono::seconds(60);

// What a create does while another create of the same folder holds the lock.
struct CreateWaiting {
    // Told once, as soon as the create must wait, the words to show ("waiting for another
    // create of ...").
    std::function<void(const std::string& message)> waiting;
    // Asked while the create waits; true gives up.
    std::function<bool()> cancelled;
    std::chrono::milliseconds limit = kCreateWaitLimit;
};

// The words a create shows while it waits for another create of `folderPath`.
std::string WaitingMessage(const std::string& folderPath);

class CreateLock {
  public:
    // Takes the lock of the open folder `folder` (at `folderPath`), waiting as `waiting`
    // says while another create of the same user holds it. Refused when the wait is
    // cancelled or lasts longer than its limit, or when the lock's name holds what is not
    // a file of the user's own. Where the lock cannot be made (a folder the user may not
    // write, which the create then refuses for itself) or the file system has no locks, the
    // create goes on without.
    static Result<CreateLock> Take(int folder, const std::string& folderPath,
                                   const CreateWaiting& waiting,
                                   const SystemCalls& calls = RealSystemCalls());

    CreateLock(CreateLock&& other) noexcept;
    CreateLock& operator=(CreateLock&&) = delete;
    CreateLock(const CreateLock&) = delete;
    CreateLock& operator=(const CreateLock&) = delete;
    // Removes the lock's file while it still holds it, then lets go: nothing is left.
    ~CreateLock();

  private:
    CreateLock(int folder, platform::FileDescriptor file, const SystemCalls& calls);

    int folder_;
    platform::FileDescriptor file_;
    const SystemCalls* calls_;
};
