#include "core/quiz_loader.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "core/card_store.h"
#include "core/line_reader.h"
#include "core/scrambler.h"
#include "core/text_convert.h"

namespace {

constexpr unsigned char kByteOrderMark[3] = {0xEF, 0xBB, 0xBF};

// Reads one line at `position` and advances it; false at the end of the text.
bool NextLine(const char* text, std::size_t& position, char* line) {
    std::size_t consumed = 0;
    if (ReadLine(text + position, line, consumed) != 0) {
        return false;
    }
    position += consumed;
    return true;
}

// Finds the lines of a text by the rules of LocateLine, but remembers where the next
// NUL, LF and CR lie instead of scanning up to 255 bytes for each line: the loader's time
// goes into calls per line, and this leaves one search per line feed.
class BufferLines {
  public:
    explicit BufferLines(const char* text) : text_(text) {}

    // The line at `position`, and how much of it a card keeps (up to a lone CR).
    bool Locate(std::size_t position, LineSpan& span, std::size_t& keptLength) {
        // Every text ends in NUL bytes, so this search never runs past the file's data; the
        // others stop at that NUL, since a NUL ends a line too.
        const std::size_t nul = NextAt('\0', position, kFileBufferBytes, nul_);
        const std::size_t available = std::min(kMaxLineBytes, nul - position);
        const std::size_t lineFeed = NextAt('\n', position, nul, lineFeed_);
        if (!LineFromTerminators(text_ + position, available, lineFeed - position, span)) {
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
    std::size_t NextAt(char byte, std::size_t position, std::size_t limit,
                       std::size_t& cached) const {
        if (cached == kUnsearched || cached < position) {
            const void* found = std::memchr(text_ + position, byte, limit - position);
            cached =
                found ? static_cast<std::size_t>(static_cast<const char*>(found) - text_) : limit;
        }
        return cached;
    }

    const char* text_;
    std::size_t nul_ = kUnsearched;
    std::size_t lineFeed_ = kUnsearched;
    std::size_t carriageReturn_ = kUnsearched;
};

// Whether `position` is where a line of the file begins, rather than where the line reader
// goes on with the rest of a line that it split.
bool BeginsLine(const char* text, std::size_t position) {
    if (position == 0 || (position == 3 && std::memcmp(text, kByteOrderMark, 3) == 0)) {
        return true;
    }
    const char before = text[position - 1];
    return before == '\n' || before == '\0';
}

// What one pass over the card lines counts.
struct StoreCounts {
    int shortened = 0;
    int linesSplit = 0;
};

// Stores the next line of `text` at `position` into `slot` as CopyLineToUtf8 and
// StoreCardText would make of it with `conversion`, but straight from the file buffer, and
// notes in `read` how the line was taken. Returns false at the end of the text.
bool StoreNextLine(const char* text, LineConversion conversion, BufferLines& lines,
                   std::size_t& position, char* slot, StoreCounts& counts, LineRead& read) {
    LineSpan span;
    std::size_t length = 0;
    const char* source = text + position;
    if (!lines.Locate(position, span, length)) {
        return false;
    }
    if (span.continues && BeginsLine(text, position)) {
        ++counts.linesSplit;
    }
    read.start = position;
    read.length = span.length;
    read.consumed = span.consumed;
    read.keptLength = length;
    position += span.consumed;
    static_assert(kMaxLineBytes <= kMaxTextLength, "a raw line always fits a slot");
    if (conversion == LineConversion::kNone) {
        std::memcpy(slot, source, length);
        slot[length] = '\0';
        read.convertedLength = read.storedLength = length;
        return true;
    }
    char converted[kMaxLineBytes * kMaxConvertedBytesPerByte];
    const std::size_t convertedLength =
        ConvertStoredLine(conversion, std::string_view(source, length), converted);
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

bool BeginsLineLongerThanLimit(const QuizFileBuffer& buffer, std::size_t position) {
    LineSpan span;
    return LocateLine(buffer.bytes + position, span) && span.continues &&
           BeginsLine(buffer.bytes, position);
}

LoadResult ReadQuizFileIntoBuffer(std::FILE* file, QuizFileBuffer& buffer) {
    std::size_t length = 0;
    LoadResult result = LoadResult::kReadFailed;
    struct stat status {};
    const bool regularFile = fstat(fileno(file), &status) == 0 && S_ISREG(status.st_mode);
    if (regularFile && std::fseek(file, 0, SEEK_END) == 0) {
        const long size = std::ftell(file);
        if (size >= 0 && static_cast<unsigned long>(size) > kMaxQuizFileBytes) {
            result = LoadResult::kTooLarge;
        } else if (size >= 0 && std::fseek(file, 0, SEEK_SET) == 0) {
            const std::size_t wanted = static_cast<std::size_t>(size);
            const std::size_t read = std::fread(buffer.bytes, 1, wanted, file);
            if (read == wanted && !std::ferror(file)) {
                length = wanted;
                result = LoadResult::kLoaded;
            }
        }
    }
    std::fclose(file);
    buffer.length = length;
    buffer.bytes[length] = '\0';
    buffer.bytes[length + 1] = '\0';
    return result;
}

void ReadQuizStart(const QuizFileBuffer& buffer, QuizStart& start) {
    start.headerStart = std::memcmp(buffer.bytes, kByteOrderMark, 3) == 0 ? 3 : 0;
    start.position = start.headerStart;
    start.headerLine[0] = '\0';
    NextLine(buffer.bytes, start.position, start.headerLine);
    start.header = ReadQuizHeader(start.headerLine);
}

LoadResult LoadQuizFile(std::FILE* file, const PasswordGateFunction& gate, QuizReader& quiz) {
    return LoadQuizFile(file, gate, quiz.file, quiz.cards, quiz.title);
}

LoadResult LoadQuizFile(std::FILE* file, const PasswordGateFunction& gate, QuizFileBuffer& buffer,
                        CardStore& cards, char (&title)[kTextBytes]) {
    cards.count = 0;
    title[0] = '\0';
    const LoadResult read = ReadQuizFileIntoBuffer(file, buffer);
    if (read != LoadResult::kLoaded) {
        return read;
    }
    QuizStart start;
    ReadQuizStart(buffer, start);
    if (start.header.scrambled()) {
        UnscrambleText(buffer.bytes, buffer.length);
    }

    if (!start.header.title.empty()) {
        char converted[kLineBufferBytes];
        const std::string raw(start.header.title);
        CopyLineToUtf8(raw.c_str(), converted, start.header.conversion);
        StoreCardText(title, converted);
    }

    char passwordLine[kLineBufferBytes] = {};
    NextLine(buffer.bytes, start.position, passwordLine);
    if (passwordLine[0] != '\0' && !gate(passwordLine)) {
        return LoadResult::kPasswordRefused;
    }
    cards.count = LoadCardPairs(buffer, start.header, cards, start.position, 0);
    return LoadResult::kLoaded;
}

int LoadCardPairs(const QuizFileBuffer& buffer, const QuizHeader& header, CardStore& cards,
                  std::size_t position, int base, PairLoadReport* report,
                  QuizReadObserver* observer) {
    const bool questionFirst = header.questionFirst;
    char(*firstTable)[kTextBytes] = questionFirst ? cards.questions : cards.answers;
    char(*secondTable)[kTextBytes] = questionFirst ? cards.answers : cards.questions;
    const char* text = buffer.bytes;
    StoreCounts counts;
    int pairs = 0;
    BufferLines lines(text);
    LineRead read;
    bool linesLeft = false;  // the tables filled up before the text ended
    for (;;) {
        const int slot = base + pairs;
        if (slot >= kMaxCards) {
            LineSpan span;
            linesLeft = LocateLine(text + position, span);
            if (report != nullptr) {
                report->cardLimitReached = linesLeft;
            }
            break;
        }
        read.slot = slot;
        read.role = LineRole::kCardFirst;
        if (!StoreNextLine(text, header.conversion, lines, position, firstTable[slot], counts,
                           read)) {
            break;
        }
        if (observer != nullptr) {
            observer->OnLine(read);
        }
        read.role = LineRole::kCardSecond;
        if (!StoreNextLine(text, header.conversion, lines, position, secondTable[slot], counts,
                           read)) {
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
