#include "quiz_loader.h"

#include <sys/stat.h>

#include <cstring>
#include <string>

#include "card_store.h"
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
    char (*firstTable)[kTextBytes] = questionFirst ? g_cardStore.questions : g_cardStore.answers;
    char (*secondTable)[kTextBytes] = questionFirst ? g_cardStore.answers : g_cardStore.questions;
    char line[kLineBufferBytes];
    char converted[kLineBufferBytes];
    int shortened = 0;
    int pairs = 0;
    for (;;) {
        const int slot = base + pairs;
        if (slot >= kMaxCards) {
            if (report != nullptr) {
                std::size_t probe = position;
                report->cardLimitReached = NextLine(probe, line);
            }
            break;
        }
        if (!NextLine(position, line)) {
            break;
        }
        CopyLineToUtf8(line, converted);
        shortened += StoreCardText(firstTable[slot], converted) ? 0 : 1;
        if (!NextLine(position, line)) {
            break;  // a leftover line stays in its slot, uncounted
        }
        CopyLineToUtf8(line, converted);
        shortened += StoreCardText(secondTable[slot], converted) ? 0 : 1;
        ++pairs;
    }
    if (report != nullptr) {
        report->textsShortened += shortened;
    }
    return pairs;
}
