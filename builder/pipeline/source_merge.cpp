#include "builder/pipeline/source_merge.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "builder/common/path_name.h"
#include "builder/render/merged_quiz.h"
#include "core/line_reader.h"
#include "core/text_convert.h"
#include "platform/careful_file.h"
#include "platform/code_page.h"

namespace {

bool IsRegularFile(const std::string& path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

void NoteLeftOut(MergeLimits& limits, LeftOutReason reason, const std::string& path) {
    limits.filesLeftOut.push_back({reason, LastPathComponent(path)});
}

// The quiz's title as the viewer shows it: converted as the file's lines are, cut to a slot.
std::string TitleOf(const QuizStart& start) {
    if (start.header.title.empty())
        return {};
    char converted[kLineBufferBytes];
    CopyLineToUtf8(std::string(start.header.title).c_str(), converted, start.header.conversion);
    char slot[kTextBytes];
    StoreCardText(slot, converted);
    return slot;
}

}  // namespace

void MergeSource(const std::string& path, QuizFileBuffer& buffer, CardStore& cards,
                 MergeLimits& limits, MergeObserver* observer, std::vector<QuizPart>* parts) {
    if (observer != nullptr)
        observer->OnSourceStart(path);
    // A directory whose name matches opens for reading on this platform; only regular
    // files are quiz files.
    if (!IsRegularFile(path))
        return;
    // The open looks again: an entry swapped for a named pipe meanwhile makes it fail, not
    // wait for a writer.
    std::string reason;
    platform::OwnedFile file = platform::OpenRegularFileForReading(path, reason);
    LoadResult read = LoadResult::kReadFailed;
    if (file)
        read = ReadQuizFileIntoBuffer(file.release(), buffer);
    if (read != LoadResult::kLoaded) {
        const LeftOutReason reason =
            read == LoadResult::kTooLarge ? LeftOutReason::kTooLarge : LeftOutReason::kUnreadable;
        ++(reason == LeftOutReason::kTooLarge ? limits.filesTooLarge : limits.filesUnreadable);
        NoteLeftOut(limits, reason, path);
        if (observer != nullptr)
            observer->OnSourceLeftOut(reason);
        return;
    }

    QuizStart start;
    ReadQuizStart(buffer, start);
    if (observer != nullptr)
        observer->OnSourceRead(buffer.text(), start);
    if (start.header.scrambled())
        return;
    limits.linesSplit += BeginsLineLongerThanLimit(buffer, start.headerStart) ? 1 : 0;
    limits.linesSplit += BeginsLineLongerThanLimit(buffer, start.position) ? 1 : 0;
    if (observer != nullptr && start.position > start.headerStart) {
        observer->OnLine({.role = LineRole::kHeader,
                          .start = start.headerStart,
                          .length = std::strlen(start.headerLine),
                          .consumed = start.position - start.headerStart});
    }
    // The builder neither asks for nor checks a source file's password.
    char passwordLine[kLineBufferBytes] = {};
    std::size_t consumed = 0;
    if (ReadLine(buffer.bytes + start.position, passwordLine, consumed) == 0) {
        if (observer != nullptr) {
            observer->OnLine({.role = LineRole::kPassword,
                              .start = start.position,
                              .length = std::strlen(passwordLine),
                              .consumed = consumed});
        }
        start.position += consumed;
    }

    PairLoadReport report;
    const int firstCard = cards.count;
    cards.count +=
        LoadCardPairs(buffer, start.header, cards, start.position, cards.count, &report, observer);
    if (parts != nullptr)
        parts->push_back(
            {TitleOf(start), LastPathComponent(path), firstCard, cards.count - firstCard});
    limits.cardLimitReached = limits.cardLimitReached || report.cardLimitReached;
    limits.textsShortened += report.textsShortened;
    limits.linesSplit += report.linesSplit;
}

MergeLimits MergeSources(const SourceList& sources, CardStore& cards, MergeObserver* observer,
                         std::vector<QuizPart>* parts) {
    ClearCardStore(cards);
    if (parts != nullptr)
        parts->clear();
    MergeLimits limits = sources.limits;
    if (!platform::UnknownCodePageMessage().empty())
        return limits;
    // The bytes of the buffer are written before they are read: no need to clear them.
    const auto buffer = std::make_unique_for_overwrite<QuizFileBuffer>();
    for (const std::string& path : sources.paths)
        MergeSource(path, *buffer, cards, limits, observer, parts);
    return limits;
}
