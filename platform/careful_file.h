// Opening files that a user, or someone else, may have replaced with anything: a named
// pipe, a device, a folder or a symbolic link. None of these opens ever waits.
#pragma once

#include <cstdio>
#include <functional>
#include <memory>
#include <string>

namespace platform {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using OwnedFile = std::unique_ptr<std::FILE, FileCloser>;

// Runs after an entry was looked at and before it is opened: the moment at which someone
// else may swap it for something else. Empty in the programs; tests do the swap in it.
using BetweenLookAndOpen = std::function<void()>;

// Opens a regular file for reading, following symbolic links. What it is gets looked at
// before the open (opening a named pipe for reading would wait for a writer, and a device
// can read forever) and again after it. Null, with `reason` set, for anything else;
// `absent` (when given) tells whether that was because nothing is there, a dangling
// symbolic link included.
OwnedFile OpenRegularFileForReading(const std::string& path, std::string& reason,
                                    bool* absent = nullptr,
                                    const BetweenLookAndOpen& betweenLookAndOpen = {});

// What came of an append.
enum class AppendOutcome {
    kAppended,  // to a regular file that was there
    kCreated,   // a new file, owner-only: `header` first, then the bytes
    kRefused,   // nothing written; `reason` says why
};

// Appends `bytes` to the regular file at `path`, or creates it with mode 0600 and writes
// `header` and `bytes`. A symbolic link is never followed (not even a dangling one, whose
// target would be created), anything but a regular file is refused, and the mode of an
// existing file is left as it is.
AppendOutcome AppendToRegularFile(const std::string& path, const std::string& header,
                                  const std::string& bytes, std::string& reason,
                                  const BetweenLookAndOpen& betweenLookAndOpen = {});

// Makes the folder and any missing folder above it, each new one with `mode`. False, with
// `reason` set, when it is not a folder afterwards.
bool MakeFolders(const std::string& path, unsigned mode, std::string& reason);

}  // namespace platform
