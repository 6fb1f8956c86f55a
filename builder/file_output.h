// Writing the builder's output files, with every failure turned into a message that
// names the file and the reason.
#pragma once

#include <string>
#include <string_view>

#include "builder/write_status.h"

// `folder` + '/' + `name`, without doubling a separator that `folder` already ends with.
std::string JoinPath(std::string_view folder, std::string_view name);

// The one shape of every file failure the builder reports: Cannot <action> "<path>": <reason>.
std::string CannotMessage(std::string_view action, std::string_view path, std::string_view reason);

// CannotMessage with the reason of errno `error`, as a failed status.
WriteStatus FileFailure(std::string_view action, const std::string& path, int error);

// Creates or truncates the file at `path` and writes `bytes` to it.
WriteStatus WriteWholeFile(const std::string& path, std::string_view bytes);

// Writes `bytes` to a new file in the folder of `path`, flushes it to the disk and renames
// it over `path`, so that a write that fails half-way, or a power cut, leaves the file
// already at `path` as it was.
WriteStatus ReplaceFileWhole(const std::string& path, std::string_view bytes);

// As ReplaceFileWhole, but for a file that must not exist yet: fails with EEXIST, and
// leaves the file that is there, when `path` is taken by the time of the rename.
WriteStatus WriteNewFileWhole(const std::string& path, std::string_view bytes);

// Removes the files that ReplaceFileWhole left in `folder` when its process was killed
// before the rename (never those of a process that still runs). Returns how many.
int RemoveAbandonedTemporaries(const std::string& folder);

// Makes the folder unless a folder of that name exists already.
WriteStatus MakeFolder(const std::string& path);
