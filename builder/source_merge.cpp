/*
 * Gathers the quiz files of one folder and appends their cards to one shared store. Paths go into
 * a fixed table, g_sourcePaths, and each listed file then passes in turn through g_fileBuffer,
 * where its header and password line are consumed before its pairs are loaded. All of this is
 * global state, so one merge must end before another starts. A file that cannot be used is counted
 * or skipped and the rest still merge; only an unreadable folder fails the whole run.
 */
#include "builder/source_merge.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/card_store.h"
#include "core/line_reader.h"
#include "core/quiz_loader.h"

char g_sourcePaths[kMaxSources][kPathBytes];
std::int32_t g_sourceCount = 0;

void ClearSources() {
    std::memset(g_sourcePaths, 0, sizeof g_sourcePaths);
    g_sourceCount = 0;
}

// Appends to the table without emptying it and adds to the counts in `limits`, so the caller
// clears both for a fresh listing.
bool CollectSources(const std::string& folder, MergeLimits& limits, std::string& reason,
                    MergeObserver* observer) {
    bool readable = false;
    // Cleared first, so that an error left by an earlier call is not reported as the reason.
    errno = 0;
    const std::vector<DirectoryEntry> entries = FindEntriesWithExtension(folder, ".sqa", &readable);
    if (!readable) {
        reason = std::strerror(errno != 0 ? errno : ENOENT);
        return false;
    }
    for (const DirectoryEntry& entry : entries) {
        // The ending NUL needs a byte too: a path of 1023 bytes fits, one of 1024 does not.
        if (entry.path.size() >= kPathBytes) {
            ++limits.pathsTooLong;
            if (observer != nullptr)
                observer->OnEntryLeftOut(entry, LeftOutReason::kPathTooLong);
            continue;
        }
        // Goes on instead of stopping, so that every further entry is counted: 1003 paths that fit
        // give 3 here.
        if (g_sourceCount >= kMaxSources) {
            ++limits.entriesBeyondTable;
            if (observer != nullptr)
                observer->OnEntryLeftOut(entry, LeftOutReason::kBeyondSourceTable);
            continue;
        }
        std::memcpy(g_sourcePaths[g_sourceCount], entry.path.c_str(), entry.path.size() + 1);
        ++g_sourceCount;
    }
    return true;
}

void MergeSource(const char* path, MergeLimits& limits, MergeObserver* observer) {
    if (observer != nullptr)
        observer->OnSourceStart(path);
    // A directory whose name matches opens for reading on this platform; only regular
    // files are quiz files.
    struct stat status {};
    if (stat(path, &status) != 0 || !S_ISREG(status.st_mode))
        return;
    std::FILE* file = std::fopen(path, "rb");
    // Stays as it is when fopen fails, so that such a file counts as unreadable.
    LoadResult read = LoadResult::kReadFailed;
    std::size_t length = 0;
    if (file != nullptr)
        read = ReadQuizFileIntoBuffer(file, length);
    if (read != LoadResult::kLoaded) {
        const LeftOutReason reason =
            read == LoadResult::kTooLarge ? LeftOutReason::kTooLarge : LeftOutReason::kUnreadable;
        ++(reason == LeftOutReason::kTooLarge ? limits.filesTooLarge : limits.filesUnreadable);
        if (observer != nullptr)
            observer->OnSourceLeftOut(reason);
        return;
    }

    QuizStart start;
    ReadQuizStart(start);
    if (observer != nullptr)
        observer->OnSourceRead(length, start);
    if (start.header.scrambled())
        return;
    // Both checks need the positions as they are now: the header line, then the password line,
    // before start.position moves past it.
    limits.linesSplit += BeginsLineLongerThanLimit(start.headerStart) ? 1 : 0;
    limits.linesSplit += BeginsLineLongerThanLimit(start.position) ? 1 : 0;
    if (observer != nullptr && start.position > start.headerStart) {
        observer->OnLine({.role = LineRole::kHeader,
                          .start = start.headerStart,
                          .length = std::strlen(start.headerLine),
                          .consumed = start.position - start.headerStart});
    }
    // The builder neither asks for nor checks a source file's password.
    char passwordLine[kLineBufferBytes] = {};
    std::size_t consumed = 0;
    if (ReadLine(g_fileBuffer + start.position, passwordLine, consumed) == 0) {
        if (observer != nullptr) {
            observer->OnLine({.role = LineRole::kPassword,
                              .start = start.position,
                              .length = std::strlen(passwordLine),
                              .consumed = consumed});
        }
        start.position += consumed;
    }

    PairLoadReport report;
    // New cards go in after those of earlier files: with 40 in the store and 5 loaded, the count
    // becomes 45.
    g_cardStore.count += LoadCardPairs(start.position, start.header.questionFirst,
                                       g_cardStore.count, &report, observer);
    // Kept once set, so a later file that meets no limit cannot clear it.
    limits.cardLimitReached = limits.cardLimitReached || report.cardLimitReached;
    limits.textsShortened += report.textsShortened;
    limits.linesSplit += report.linesSplit;
}

bool MergeFolder(const std::string& folder, MergeLimits& limits, std::string& reason,
                 MergeObserver* observer) {
    // Both are emptied before the listing, so a folder that cannot be read leaves no cards of an
    // earlier merge.
    ClearSources();
    ClearCardStore();
    if (!CollectSources(folder, limits, reason, observer))
        return false;
    for (int i = 0; i < g_sourceCount; ++i)
        MergeSource(g_sourcePaths[i], limits, observer);
    return true;
}
