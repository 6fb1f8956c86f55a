// What the List and Merge stages could not take, for the user to be told.
#pragma once

#include <string>
#include <vector>

enum class LeftOutReason {
    kBeyondSourceTable,  // listed after the first kMaxSources quiz files
    kPathTooLong,        // the path does not fit kPathBytes
    kTooLarge,           // longer than a quiz file may be
    kUnreadable,         // a regular file that could not be read
    kLinkOutOfFolder,    // a link to a file outside the folder, or one that cannot be resolved
    // Named like a quiz file, but a folder, a named pipe, a device, a socket or a link to
    // none of these or to nothing: it holds no cards. Told by the check only, since the
    // create passes over it without a word.
    kNotAFile,
};

struct LeftOutFile {
    LeftOutReason reason = LeftOutReason::kUnreadable;
    std::string name;  // the entry's name in the folder
};

// What the tables could not take; the create command tells the user in one sentence.
struct MergeLimits {
    int entriesBeyondTable = 0;     // quiz files after the first kMaxSources
    int pathsTooLong = 0;           // entries whose path does not fit kPathBytes
    int filesTooLarge = 0;          // longer than a quiz file may be: skipped whole
    int filesUnreadable = 0;        // regular files that could not be read: skipped
    int linksOutOfFolder = 0;       // links to files outside the folder: never read
    bool cardLimitReached = false;  // lines were left because the card tables were full
    int textsShortened = 0;         // card texts cut to fit their slot
    int linesSplit = 0;             // lines over 255 bytes, read as two or more lines
    // The files left out for their path, their size, a failed read or a link out of the
    // folder, in listing order: the user is told which.
    std::vector<LeftOutFile> filesLeftOut;

    bool any() const {
        return entriesBeyondTable > 0 || pathsTooLong > 0 || filesTooLarge > 0 ||
               filesUnreadable > 0 || linksOutOfFolder > 0 || cardLimitReached ||
               textsShortened > 0 || linesSplit > 0;
    }
};
