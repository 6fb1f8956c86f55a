#include "core/quiz_loader.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "core/card_store.h"
#include "core/line_reader.h"
#include "core/scrambler.h"
#include "core/text_convert.h"

char g_fileBuffer[kFileBufferBytes];
char g_quizTitle[kTextBytes];

namespace {

constexpr unsigned char kByteOrderMark[3] = {0xEF, 0xBB, 0xBF};

// Reads one line at `position` and advances it; false at the end of the text.
bool NextLine(std::size_t& position, char* line) {
    std::size_t consumed = 0;
    if (ReadLine(g_fileBuffer + position, line, consumed) != 0) {
        return false;
    }
    position += consumed;
    return true;
}

// Finds the lines of g_fileBuffer by the rules of LocateLine, but remembers where the next
// NUL, LF and CR lie instead of scanning up to 255 bytes for each line: the loader's time
// goes into calls per line, and this leaves one search per line feed.
class BufferLines {
  public:
    // The line at `position`, and how much of it a card keeps (up to a lone CR).
    bool Locate(std::size_t position, LineSpan& span, std::size_t& keptLength) {
        // Every text ends in NUL bytes, so this search never runs past the file's data; the
        // others stop at that NUL, since a NUL ends a line too.
        const std::size_t nul = NextAt('\0', position, kFileBufferBytes, nul_);
        const std::size_t available = std::min(kMaxLineBytes, nul - position);
        const std::size_t lineFeed = NextAt('\n', position, nul, lineFeed_);
        if (!LineFromTerminators(g_fileBuffer + position, available, lineFeed - position, span)) {
            return false;
        }
        const std::size_t length = span.length;
        const std::size_t carriageReturn = NextAt('\r', position, nul, carriageReturn_);
        keptLength = carriageReturn < position + length ? carriageReturn - position : length;
        return true;
    }

  private:
    static constexpr std::size_t kUnsearched = static_cast<std::size_t>(-1);

    // The first `byte` in [position, limit), or `limit` when there is none. A position past
    // the cached answer asks again; `limit` only grows once a search has passed it.
    static std::size_t NextAt(char byte, std::size_t position, std::size_t limit,
                              std::size_t& cached) {
        if (cached == kUnsearched || cached < position) {
            const void* found = std::memchr(g_fileBuffer + position, byte, limit - position);
            cached = found
                         ? static_cast<std::size_t>(static_cast<const char*>(found) - g_fileBuffer)
                         : limit;
        }
        return cached;
    }

    std::size_t nul_ = kUnsearched;
    std::size_t lineFeed_ = kUnsearched;
    std::size_t carriageReturn_ = kUnsearched;
};

// Whether `position` is where a line of the file begins, rather than where the line reader
// goes on with the rest of a line that it split.
bool BeginsLine(std::size_t position) {
    if (position == 0 || (position == 3 && std::memcmp(g_fileBuffer, kByteOrderMark, 3) == 0)) {
        return true;
    }
    const char before = g_fileBuffer[position - 1];
    return before == '\n' || before == '\0';
}

// What one pass over the card lines counts.
struct StoreCounts {
    int shortened = 0;
    int linesSplit = 0;
};

// Stores the next line at `position` into `slot` as CopyLineToUtf8 and StoreCardText
// would make of it (converted, repaired or as it is), but straight from the file buffer, and
// notes in `read` how the line was
// taken. Returns false at the end of the text.
bool StoreNextLine(BufferLines& lines, std::size_t& position, char* slot, StoreCounts& counts,
                   LineRead& read) {
    LineSpan span;
    std::size_t length = 0;
    const char* source = g_fileBuffer + position;
    if (!lines.Locate(position, span, length)) {
        return false;
    }
    if (span.continues && BeginsLine(position)) {
        ++counts.linesSplit;
    }
    read.start = position;
    read.length = span.length;
    read.consumed = span.consumed;
    read.keptLength = length;
    position += span.consumed;
    static_assert(kMaxLineBytes <= kMaxTextLength, "a raw line always fits a slot");
    if (!StoredLinesAreConverted()) {
        std::memcpy(slot, source, length);
        slot[length] = '\0';
        read.convertedLength = read.storedLength = length;
        return true;
    }
    char converted[kMaxLineBytes * kMaxConvertedBytesPerByte];
    const std::size_t convertedLength =
        ConvertStoredLine(std::string_view(source, length), converted);
    const std::size_t kept =
        Utf8PrefixLength(std::string_view(converted, convertedLength), kMaxTextLength);
    std::memcpy(slot, converted, kept);
    slot[kept] = '\0';
    counts.shortened += kept == convertedLength ? 0 : 1;
    read.convertedLength = convertedLength;
    read.storedLength = kept;
    return true;
}

}  // namespace

bool BeginsLineLongerThanLimit(std::size_t position) {
    LineSpan span;
    return LocateLine(g_fileBuffer + position, span) && span.continues && BeginsLine(position);
}

LoadResult ReadQuizFileIntoBuffer(std::FILE* file, std::size_t& length) {
    length = 0;
    LoadResult result = LoadResult::kReadFailed;
    struct stat status {};
    const bool regularFile = fstat(fileno(file), &status) == 0 && S_ISREG(status.st_mode);
    if (regularFile && std::fseek(file, 0, SEEK_END) == 0) {
        const long size = std::ftell(file);
        if (size >= 0 && static_cast<unsigned long>(size) > kMaxQuizFileBytes) {
            result = LoadResult::kTooLarge;
        } else if (size >= 0 && std::fseek(file, 0, SEEK_SET) == 0) {
            const std::size_t wanted = static_cast<std::size_t>(size);
            const std::size_t read = std::fread(g_fileBuffer, 1, wanted, file);
            if (read == wanted && !std::ferror(file)) {
                length = wanted;
                result = LoadResult::kLoaded;
            }
        }
    }
    std::fclose(file);
    g_fileBuffer[length] = '\0';
    g_fileBuffer[length + 1] = '\0';
    return result;
}

void ReadQuizStart(QuizStart& start) {
    start.headerStart = std::memcmp(g_fileBuffer, kByteOrderMark, 3) == 0 ? 3 : 0;
    start.position = start.headerStart;
    start.headerLine[0] = '\0';
    NextLine(start.position, start.headerLine);
    start.header = ReadQuizHeader(start.headerLine);
}

LoadResult LoadQuizFile(std::FILE* file, const PasswordGateFunction& gate) {
    std::size_t length = 0;
    const LoadResult read = ReadQuizFileIntoBuffer(file, length);
    if (read != LoadResult::kLoaded) {
        return read;
    }
    QuizStart start;
    ReadQuizStart(start);
    if (start.header.scrambled()) {
        UnscrambleText(g_fileBuffer, length);
    }

    g_quizTitle[0] = '\0';
    if (!start.header.title.empty()) {
        char converted[kLineBufferBytes];
        const std::string title(start.header.title);
        CopyLineToUtf8(title.c_str(), converted);
        StoreCardText(g_quizTitle, converted);
    }

    char passwordLine[kLineBufferBytes] = {};
    NextLine(start.position, passwordLine);
    if (passwordLine[0] != '\0' && !gate(passwordLine)) {
        return LoadResult::kPasswordRefused;
    }
    g_cardStore.count = LoadCardPairs(g_cardStore, start.position, start.header.questionFirst, 0);
    return LoadResult::kLoaded;
}

int LoadCardPairs(CardStore& cards, std::size_t position, bool questionFirst, int base,
                  PairLoadReport* report, QuizReadObserver* observer) {
    char(*firstTable)[kTextBytes] = questionFirst ? cards.questions : cards.answers;
    char(*secondTable)[kTextBytes] = questionFirst ? cards.answers : cards.questions;
    StoreCounts counts;
    int pairs = 0;
    BufferLines lines;
    LineRead read;
    bool linesLeft = false;  // the tables filled up before the text ended
    for (;;) {
        const int slot = base + pairs;
        if (slot >= kMaxCards) {
            LineSpan span;
            linesLeft = LocateLine(g_fileBuffer + position, span);
            if (report != nullptr) {
                report->cardLimitReached = linesLeft;
            }
            break;
        }
        read.slot = slot;
        read.role = LineRole::kCardFirst;
        if (!StoreNextLine(lines, position, firstTable[slot], counts, read)) {
            break;
        }
        if (observer != nullptr) {
            observer->OnLine(read);
        }
        read.role = LineRole::kCardSecond;
        if (!StoreNextLine(lines, position, secondTable[slot], counts, read)) {
            break;  // a leftover line stays in its slot, uncounted
        }
        if (observer != nullptr) {
            observer->OnLine(read);
        }
        ++pairs;
    }
    if (observer != nullptr) {
        linesLeft ? observer->OnCardLimit(position) : observer->OnTextEnd(position);
    }
    if (report != nullptr) {
        report->textsShortened += counts.shortened;
        report->linesSplit += counts.linesSplit;
    }
    return pairs;
}
