#include "quiz_loader.h"

#include <sys/stat.h>

#include <cstring>
#include <string>

#include "card_store.h"
#include "code_page.h"
#include "line_reader.h"
#include "scrambler.h"
#include "text_convert.h"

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

// Stores the next line at `position` into `slot` as CopyLineToUtf8 and StoreCardText
// would make of it, but straight from the file buffer: the loader's time is mostly spent
// moving bytes. Returns false at the end of the text.
bool StoreNextLine(std::size_t& position, char* slot, int& shortened) {
    LineSpan span;
    const char* source = g_fileBuffer + position;
    if (!LocateLine(source, span)) {
        return false;
    }
    position += span.consumed;
    // A line holds no NUL or LF; a lone CR ends the stored text.
    const void* carriageReturn = std::memchr(source, '\r', span.length);
    const std::size_t length =
        carriageReturn ? static_cast<std::size_t>(static_cast<const char*>(carriageReturn) - source)
                       : span.length;
    static_assert(kMaxLineBytes <= kMaxTextLength, "a raw line always fits a slot");
    if (g_convertAnsi != 1) {
        std::memcpy(slot, source, length);
        slot[length] = '\0';
        return true;
    }
    char converted[kMaxLineBytes * platform::kMaxUtf8BytesPerAnsiByte];
    const std::size_t convertedLength =
        platform::ConvertAnsiToUtf8(std::string_view(source, length), converted);
    const std::size_t kept =
        Utf8PrefixLength(std::string_view(converted, convertedLength), kMaxTextLength);
    std::memcpy(slot, converted, kept);
    slot[kept] = '\0';
    shortened += kept == convertedLength ? 0 : 1;
    return true;
}

}  // namespace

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
    start.position = std::memcmp(g_fileBuffer, kByteOrderMark, 3) == 0 ? 3 : 0;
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
    g_cardStore.count = LoadCardPairs(start.position, start.header.questionFirst, 0);
    return LoadResult::kLoaded;
}

int LoadCardPairs(std::size_t position, bool questionFirst, int base, PairLoadReport* report) {
    char(*firstTable)[kTextBytes] = questionFirst ? g_cardStore.questions : g_cardStore.answers;
    char(*secondTable)[kTextBytes] = questionFirst ? g_cardStore.answers : g_cardStore.questions;
    int shortened = 0;
    int pairs = 0;
    for (;;) {
        const int slot = base + pairs;
        if (slot >= kMaxCards) {
            if (report != nullptr) {
                LineSpan span;
                report->cardLimitReached = LocateLine(g_fileBuffer + position, span);
            }
            break;
        }
        if (!StoreNextLine(position, firstTable[slot], shortened)) {
            break;
        }
        if (!StoreNextLine(position, secondTable[slot], shortened)) {
            break;  // a leftover line stays in its slot, uncounted
        }
        ++pairs;
    }
    if (report != nullptr) {
        report->textsShortened += shortened;
    }
    return pairs;
}
