// The builder's input side: the List stage (the folder and its quiz files) and the Merge
// stage (their cards, into a card store).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/card_store.h"
#include "core/quiz_loader.h"
#include "core/quiz_read_observer.h"
#include "platform/directory_search.h"

inline constexpr int kMaxSources = 1000;
inline constexpr std::size_t kPathBytes = 1024;

enum class LeftOutReason {
    kBeyondSourceTable,  // listed after the first kMaxSources quiz files
    kPathTooLong,        // the path does not fit kPathBytes
    kTooLarge,           // longer than a quiz file may be
    kUnreadable,         // a regular file that could not be read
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
    bool cardLimitReached = false;  // lines were left because the card tables were full
    int textsShortened = 0;         // card texts cut to fit their slot
    int linesSplit = 0;             // lines over 255 bytes, read as two or more lines
    // The files left out for their path, their size or a failed read, in listing order:
    // the user is told which.
    std::vector<LeftOutFile> filesLeftOut;

    bool any() const {
        return entriesBeyondTable > 0 || pathsTooLong > 0 || filesTooLarge > 0 ||
               filesUnreadable > 0 || cardLimitReached || textsShortened > 0 || linesSplit > 0;
    }
};

struct SourceList;

// What the merge met on its way through the folder, for the builder's check. A handler
// that is not overridden ignores its event; the create passes no observer at all.
class MergeObserver : public QuizReadObserver {
  public:
    // CollectSources has listed the folder (and told of every entry it left out).
    virtual void OnListed(const SourceList& sources) { (void)sources; }
    // CollectSources leaves a listed entry out.
    virtual void OnEntryLeftOut(const platform::DirectoryEntry& entry, LeftOutReason reason) {
        (void)entry, (void)reason;
    }
    // MergeSource starts on a listed entry; every event up to the next start is about it.
    virtual void OnSourceStart(const std::string& path) { (void)path; }
    // The entry was read whole into g_fileBuffer (`length` bytes) and its header decoded.
    virtual void OnSourceRead(std::size_t length, const QuizStart& start) {
        (void)length, (void)start;
    }
    virtual void OnSourceLeftOut(LeftOutReason reason) { (void)reason; }

    void OnLine(const LineRead& line) override { (void)line; }
    void OnTextEnd(std::size_t position) override { (void)position; }
    void OnCardLimit(std::size_t position) override { (void)position; }
};

// What the List stage found.
struct SourceList {
    enum class Folder {
        kListed,      // the folder was read: `paths` holds its quiz files
        kMissing,     // no folder text, or nothing (or no directory) at the folder
        kUnreadable,  // the folder is there but cannot be read: `failure` says why
    };
    // Absolute, with "." and ".." resolved once from the start directory; every later
    // stage reads this, never the text as typed.
    std::string folder;
    std::string outputName;  // UTF-8: every output is named after it
    Folder state = Folder::kMissing;
    std::string failure;
    // The quiz files the merge reads, in listing order: regular files (or links to them)
    // only. The merged quiz file of an earlier create is among them but takes no place of
    // the kMaxSources: the next create of an unchanged folder reads the same files.
    std::vector<std::string> paths;
    MergeLimits limits;  // what the listing left out
};

// The List stage: resolves `folderText` (UTF-8) from `startDirectory` and lists the
// folder's "*.sqa" entries in listing order. Only quiz files that the merge can read count
// against kMaxSources.
SourceList CollectSources(std::string_view startDirectory, std::string_view folderText,
                          MergeObserver* observer = nullptr);

// Appends the cards of one listed entry to `cards`. Scrambled quiz files, and entries
// that are not regular files, are skipped.
void MergeSource(const std::string& path, CardStore& cards, MergeLimits& limits,
                 MergeObserver* observer = nullptr);

// The Merge stage: empties `cards` and merges every listed file in listing order. Returns
// the limits reached, the listing's included. Nothing is read while the code page in force
// is unknown: every legacy text would come out empty, and the plan refuses the folder.
MergeLimits MergeSources(const SourceList& sources, CardStore& cards,
                         MergeObserver* observer = nullptr);
