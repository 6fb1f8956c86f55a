// Feeds arbitrary bytes to the viewer's loader, as a plain file or as a scrambled one,
// under different code pages, and shows every loaded text as the window would.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "core/card_store.h"
#include "core/quiz_loader.h"
#include "core/scrambler.h"
#include "core/text_convert.h"
#include "core/utf8_repair.h"
#include "platform/code_page.h"

namespace {

constexpr const char* kCodePages[] = {"1252", "CP932", "CP1255", "CP936"};

std::FILE* OpenInMemory(const std::string& bytes) {
    const int descriptor = memfd_create("quiz", 0);
    if (descriptor < 0)
        return nullptr;
    if (write(descriptor, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) ||
        lseek(descriptor, 0, SEEK_SET) != 0) {
        close(descriptor);
        return nullptr;
    }
    return fdopen(descriptor, "rb");
}

// Whether a stored text is valid UTF-8: repairing it changes nothing.
bool IsValidUtf8(const char* text) {
    const std::size_t length = std::strlen(text);
    char repaired[kMaxRepairedBytesPerByte * kTextBytes];
    return RepairUtf8(std::string_view(text, length), repaired) == length &&
           std::memcmp(repaired, text, length) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const std::uint8_t mode = data[0];
    std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    if (mode & 1) {
        // A scrambled file: the body is what the builder would have written.
        bytes = "QA* fuzz\n" + bytes;
        ScrambleText(bytes.data(), bytes.size());
    }
    platform::SetAnsiCodePage(kCodePages[(mode >> 1) & 3]);
    const auto quiz = std::make_unique<QuizReader>();
    const CardStore& cards = quiz->cards;

    // The loader decodes the header of the file as it lies on disk. Unscrambling leaves it
    // in place only when a line feed ends it, so it is read here before the load.
    QuizStart start;
    quiz->file.length = std::min(bytes.size(), kMaxQuizFileBytes);
    std::memcpy(quiz->file.bytes, bytes.data(), quiz->file.length);
    quiz->file.bytes[quiz->file.length] = '\0';
    quiz->file.bytes[quiz->file.length + 1] = '\0';
    ReadQuizStart(quiz->file, start);

    std::FILE* file = OpenInMemory(bytes);
    if (file == nullptr)
        return 0;
    const bool gateAccepts = (mode & 8) == 0;
    LoadQuizFile(
        file,
        [gateAccepts](const char* password) {
            return gateAccepts && std::strlen(password) < kTextBytes;
        },
        *quiz);

    if (cards.count < 0 || cards.count > kMaxCards)
        __builtin_trap();
    // Converted ANSI texts and repaired "U" texts are valid UTF-8; only a scrambled file
    // is taken as it is.
    const bool mustBeValid = start.header.conversion != LineConversion::kNone;
    Utf8ToDisplay(quiz->title);
    for (int i = 0; i < cards.count; ++i) {
        if (std::strlen(cards.questions[i]) > kMaxTextLength)
            __builtin_trap();
        if (mustBeValid && (!IsValidUtf8(cards.questions[i]) || !IsValidUtf8(cards.answers[i])))
            __builtin_trap();
        Utf8ToDisplay(cards.questions[i]);
        Utf8ToDisplay(cards.answers[i]);
    }
    return 0;
}
