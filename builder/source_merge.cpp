#include "source_merge.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "card_store.h"
#include "directory_search.h"
#include "line_reader.h"
#include "quiz_loader.h"

char g_sourcePaths[kMaxSources][kPathBytes];
std::int32_t g_sourceCount = 0;

void ClearSources() {
    std::memset(g_sourcePaths, 0, sizeof g_sourcePaths);
    g_sourceCount = 0;
}

bool CollectSources(const std::string& folder, MergeLimits& limits, std::string& reason) {
    bool readable = false;
    errno = 0;
    const std::vector<DirectoryEntry> entries = FindEntriesWithExtension(folder, ".sqa", &readable);
    if (!readable) {
        reason = std::strerror(errno != 0 ? errno : ENOENT);
        return false;
    }
    for (const DirectoryEntry& entry : entries) {
        if (entry.path.size() >= kPathBytes) {
            ++limits.pathsTooLong;
            continue;
        }
        if (g_sourceCount >= kMaxSources) {
            ++limits.entriesBeyondTable;
            continue;
        }
        std::memcpy(g_sourcePaths[g_sourceCount], entry.path.c_str(), entry.path.size() + 1);
        ++g_sourceCount;
    }
    return true;
}

void MergeSource(const char* path, MergeLimits& limits) {
    // A directory whose name matches opens for reading on this platform; only regular
    // files are quiz files.
    struct stat status {};
    if (stat(path, &status) != 0 || !S_ISREG(status.st_mode))
        return;
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) {
        ++limits.filesUnreadable;
        return;
    }
    std::size_t length = 0;
    switch (ReadQuizFileIntoBuffer(file, length)) {
        case LoadResult::kTooLarge:
            ++limits.filesTooLarge;
            return;
        case LoadResult::kLoaded:
            break;
        default:
            ++limits.filesUnreadable;
            return;
    }

    QuizStart start;
    ReadQuizStart(start);
    if (start.header.scrambled())
        return;
    // The builder neither asks for nor checks a source file's password.
    char passwordLine[kLineBufferBytes] = {};
    std::size_t consumed = 0;
    if (ReadLine(g_fileBuffer + start.position, passwordLine, consumed) == 0)
        start.position += consumed;

    PairLoadReport report;
    g_cardStore.count +=
        LoadCardPairs(start.position, start.header.questionFirst, g_cardStore.count, &report);
    limits.cardLimitReached = limits.cardLimitReached || report.cardLimitReached;
    limits.textsShortened += report.textsShortened;
}
