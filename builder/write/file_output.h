// Writing the builder's output files, with every failure turned into a message that
// names the file and the reason.
#pragma once

#include <sys/stat.h>

#include <string>
#include <string_view>

#include "builder/common/result.h"
#include "builder/write/system_calls.h"

// CannotMessage with the reason of errno `error`, as a failed status.
Result<> FileFailure(std::string_view action, const std::string& path, int error);

// Writes all of `bytes` to an open descriptor, going on after a short write. False with
// errno set when a write fails.
bool WriteAll(int descriptor, std::string_view bytes, const SystemCalls& calls = RealSystemCalls());

// Gives the open file or folder the permissions of `earlier`, the one it replaces, and its
// owner and group where this process may set them. False with errno set when the
// permissions cannot be set: a private file must not come back readable by others.
bool TakeModeAndOwner(int descriptor, const struct stat& earlier,
                      const SystemCalls& calls = RealSystemCalls());

// Writes `bytes` to a new file in `folder` (open, at `folderPath`) under an unfinished name,
// beside `targetName`, and flushes it to the disk. The file has the permissions and owner of
// the file at `targetName` when there is one, else those of a new file. The unfinished
// name goes to `stagedName`; on failure nothing is left and the message names the target.
Result<> StageFileBeside(int folder, const std::string& folderPath, const std::string& targetName,
                         std::string_view bytes, std::string& stagedName,
                         const SystemCalls& calls = RealSystemCalls());

// Writes `bytes` to a new file beside `path`, flushes it to the disk and renames it over
// `path`, so that a write that fails half-way, or a power cut, leaves the file already at
// `path` as it was. The new file keeps the permissions and owner of the one it replaces.
Result<> ReplaceFileWhole(const std::string& path, std::string_view bytes,
                          const SystemCalls& calls = RealSystemCalls());

// Makes the renames in the open folder durable: its entries reach the disk too.
void SyncFolder(int folder, const SystemCalls& calls = RealSystemCalls());

// As ReplaceFileWhole, but for a file that must not exist yet: fails with EEXIST, and
// leaves the file that is there, when `path` is taken by the time of the rename. Where the
// file system has neither that rename nor links, `path` is looked at just before a plain
// rename: a file put there in between is replaced.
Result<> WriteNewFileWhole(const std::string& path, std::string_view bytes,
                           const SystemCalls& calls = RealSystemCalls());

// Removes what creates killed before their end left in `folder`: unfinished files and
// trees. An earlier tree set aside goes back in place when the tree itself is missing, and
// stays when a tree stands there (it may hold an author's files). Never the work of a
// process that still runs, nor a link or any other entry that the builder does not make.
// Returns how many it dealt with.
int RemoveAbandonedTemporaries(const std::string& folder,
                               const SystemCalls& calls = RealSystemCalls());

// The errors of a file system, or a kernel, without the atomic exchange or the rename that
// replaces nothing.
bool RenameFlagUnsupported(int error);

// The errors of a file system without second names for a file.
bool LinkUnsupported(int error);
