// The builder's input side: the quiz files of the source folder and the merge of their
// cards into g_cardStore.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

inline constexpr int kMaxSources = 1000;
inline constexpr std::size_t kPathBytes = 1024;

// Paths of the listed entries, in listing order, each NUL-terminated.
extern char g_sourcePaths[kMaxSources][kPathBytes];
extern std::int32_t g_sourceCount;

// What the tables could not take; the create command tells the user in one sentence.
struct MergeLimits {
    int entriesBeyondTable = 0;     // matching entries after the first kMaxSources
    int pathsTooLong = 0;           // entries whose path does not fit kPathBytes
    int filesTooLarge = 0;          // longer than a quiz file may be: skipped whole
    int filesUnreadable = 0;        // regular files that could not be read: skipped
    bool cardLimitReached = false;  // lines were left because the card tables were full
    int textsShortened = 0;         // card texts cut to fit their slot

    bool any() const {
        return entriesBeyondTable > 0 || pathsTooLong > 0 || filesTooLarge > 0 ||
               filesUnreadable > 0 || cardLimitReached || textsShortened > 0;
    }
};

// Empties the source list.
void ClearSources();

// Appends the "*.sqa" entries of `folder` (absolute, or relative to the current
// directory) to g_sourcePaths in listing order. Returns false, with `reason` set, when
// the folder cannot be read; nothing is listed then.
bool CollectSources(const std::string& folder, MergeLimits& limits, std::string& reason);

// Appends the cards of one listed entry to g_cardStore. Scrambled quiz files, and
// entries that are not regular files, are skipped.
void MergeSource(const char* path, MergeLimits& limits);
