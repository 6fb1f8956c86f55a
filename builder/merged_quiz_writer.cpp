/*
 * Builds one quiz text line by line in the shared buffer g_mergedText, then scrambles it in place
 * and hands it to the file writer. The two counting functions measure the same layout from
 * g_cardStore without touching the buffer, so a line added to the text must be added to the count
 * as well.
 */
#include "builder/merged_quiz_writer.h"

#include <cstring>
#include <string_view>

#include "builder/file_output.h"
#include "core/card_store.h"
#include "core/scrambler.h"

char g_mergedText[kFileBufferBytes];

namespace {

// Appends `text` and a line feed while they fit before the terminating NUL.
bool AppendLine(std::size_t& length, std::string_view text) {
    // One byte stays reserved for the NUL, and the test below uses >= because the line feed needs
    // a byte too: with 10 bytes of room a text of 9 fits and one of 10 does not.
    const std::size_t room = length < kFileBufferBytes - 1 ? kFileBufferBytes - 1 - length : 0;
    if (text.size() >= room)
        return false;
    std::memcpy(g_mergedText + length, text.data(), text.size());
    length += text.size();
    g_mergedText[length++] = '\n';
    g_mergedText[length] = '\0';
    return true;
}

constexpr std::string_view kHeaderStart = "QA* ";

}  // namespace

const char* PasswordLineText(const char* password) {
    return password;
}

std::size_t MergedTextLength(const char* outputName, const char* password, int cards) {
    std::size_t length = kHeaderStart.size() + std::strlen(outputName) + 1;
    length += std::strlen(PasswordLineText(password)) + 1;
    for (int i = 0; i < cards; ++i)
        length += std::strlen(g_cardStore.questions[i]) + std::strlen(g_cardStore.answers[i]) + 2;
    return length;
}

int CardsThatFitMergedQuiz(const char* outputName, const char* password) {
    std::size_t length = MergedTextLength(outputName, password, 0);
    int cards = 0;
    while (cards < g_cardStore.count) {
        // The 2 is for the line feeds: a 5-byte question with a 3-byte answer adds 10 bytes.
        const std::size_t next = length + std::strlen(g_cardStore.questions[cards]) +
                                 std::strlen(g_cardStore.answers[cards]) + 2;
        // Counting stops at the first card that does not fit, even if a later one is shorter, so
        // the result is always a leading run of the store.
        if (next > kMaxQuizFileBytes)
            break;
        length = next;
        ++cards;
    }
    return cards;
}

WriteStatus WriteMergedQuiz(const std::string& sourceFolder, const char* outputName,
                            const char* password) {
    const std::string path = JoinPath(sourceFolder, std::string("e_") + outputName + ".sqa");
    std::size_t length = 0;
    g_mergedText[0] = '\0';
    bool fits = AppendLine(length, std::string(kHeaderStart) + outputName) &&
                AppendLine(length, PasswordLineText(password));
    for (int i = 0; fits && i < g_cardStore.count; ++i) {
        fits = AppendLine(length, g_cardStore.questions[i]) &&
               AppendLine(length, g_cardStore.answers[i]);
    }
    if (!fits || length > kMaxQuizFileBytes) {
        return WriteStatus::Failure(
            CannotMessage("write", path, "the cards do not fit one quiz file"));
    }
    ScrambleText(g_mergedText, length);
    return ReplaceFileWhole(path, std::string_view(g_mergedText, length));
}
