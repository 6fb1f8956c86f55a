// Writes quiz texts to temporary files and loads them through the core, as the programs do.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "core/card_store.h"
#include "core/quiz_loader.h"
#include "core/text_convert.h"
#include "platform/code_page.h"
#include "tests/support/cards.h"

class TemporaryQuizFile {
  public:
    // mkstemp() writes the final name over the X characters, so the pattern must be a writable
    // array and is copied to path_ only afterwards.
    explicit TemporaryQuizFile(const std::string& bytes) {
        char pattern[] = "/tmp/sqa-core-test-XXXXXX";
        const int descriptor = mkstemp(pattern);
        path_ = pattern;
        if (descriptor >= 0) {
            [[maybe_unused]] const auto written = write(descriptor, bytes.data(), bytes.size());
            close(descriptor);
        }
    }
    ~TemporaryQuizFile() { std::remove(path_.c_str()); }
    // Copies are forbidden because each would remove the same file in its destructor.
    TemporaryQuizFile(const TemporaryQuizFile&) = delete;
    TemporaryQuizFile& operator=(const TemporaryQuizFile&) = delete;
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

// A reader as a program that has just started has it, under `codePage`.
inline std::unique_ptr<QuizReader> FreshReader(const char* codePage = "1252") {
    platform::SetAnsiCodePage(codePage);
    return std::make_unique<QuizReader>();
}

struct LoadOutcome {
    LoadResult result;
    std::string title;
    std::vector<Card> cards;
    std::vector<std::string> passwordsAsked;
};

// Loads `bytes` into `quiz`, as the viewer loads its quiz file.
inline LoadOutcome LoadQuizText(QuizReader& quiz, const std::string& bytes,
                                bool gateAccepts = true) {
    TemporaryQuizFile file(bytes);
    LoadOutcome outcome{};
    std::FILE* stream = std::fopen(file.path().c_str(), "rb");
    outcome.result = LoadQuizFile(
        stream,
        [&](const char* password) {
            outcome.passwordsAsked.emplace_back(password);
            return gateAccepts;
        },
        quiz);
    outcome.title = quiz.title;
    outcome.cards = CardsInStore(quiz.cards);
    return outcome;
}
