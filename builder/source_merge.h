// The builder's input side: the quiz files of the source folder and the merge of their
// cards into g_cardStore.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/quiz_loader.h"
#include "core/quiz_read_observer.h"
#include "platform/directory_search.h"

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
    int linesSplit = 0;             // lines over 255 bytes, read as two or more lines

    bool any() const {
        return entriesBeyondTable > 0 || pathsTooLong > 0 || filesTooLarge > 0 ||
               filesUnreadable > 0 || cardLimitReached || textsShortened > 0 || linesSplit > 0;
    }
};

enum class LeftOutReason {
    kBeyondSourceTable,  // listed after the first kMaxSources entries
    kPathTooLong,        // the path does not fit kPathBytes
    kTooLarge,           // longer than a quiz file may be
    kUnreadable,         // a regular file that could not be read
};

// What the merge met on its way through the folder, for the builder's check. A handler
// that is not overridden ignores its event; the create passes no observer at all.
class MergeObserver : public QuizReadObserver {
  public:
    // CollectSources leaves a listed entry out.
    virtual void OnEntryLeftOut(const DirectoryEntry& entry, LeftOutReason reason) {
        (void)entry, (void)reason;
    }
    // MergeSource starts on a listed entry; every event up to the next start is about it.
    virtual void OnSourceStart(const char* path) { (void)path; }
    // The entry was read whole into g_fileBuffer (`length` bytes) and its header decoded.
    virtual void OnSourceRead(std::size_t length, const QuizStart& start) {
        (void)length, (void)start;
    }
    virtual void OnSourceLeftOut(LeftOutReason reason) { (void)reason; }

    void OnLine(const LineRead& line) override { (void)line; }
    void OnTextEnd(std::size_t position) override { (void)position; }
    void OnCardLimit(std::size_t position) override { (void)position; }
};

// Empties the source list.
void ClearSources();

// Appends the "*.sqa" entries of `folder` (absolute, or relative to the current
// directory) to g_sourcePaths in listing order. Returns false, with `reason` set, when
// the folder cannot be read; nothing is listed then.
bool CollectSources(const std::string& folder, MergeLimits& limits, std::string& reason,
                    MergeObserver* observer = nullptr);

// Appends the cards of one listed entry to g_cardStore. Scrambled quiz files, and
// entries that are not regular files, are skipped.
void MergeSource(const char* path, MergeLimits& limits, MergeObserver* observer = nullptr);

// The whole input side of a create: empties the source list and the card store, lists
// `folder` and merges every listed entry in listing order. False, with `reason` set, when
// the folder cannot be read.
bool MergeFolder(const std::string& folder, MergeLimits& limits, std::string& reason,
                 MergeObserver* observer = nullptr);
