// Loading a quiz at the size limit, next to the least any loader must do: read the file
// into the buffer and look at every byte once. Goals: a scrambled quiz at most 5x that
// baseline (undoing the scramble that hides the cards is most of it), a plain quiz that
// must be converted at most 10x.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "core/card_store.h"
#include "core/quiz_loader.h"
#include "core/scrambler.h"
#include "platform/code_page.h"

namespace {

// 6001 cards whose lines fill the file to just under the buffer's limit. `accented`
// puts CP1252 letters beyond ASCII into every text, so the conversion has real work.
std::string MakeQuizText(const char* header, bool accented) {
    std::string text = std::string(header) + "\n\n";
    const std::size_t lines = 2 * kMaxCards;
    const std::size_t lineBytes = (kMaxQuizFileBytes - text.size()) / lines - 1;
    const std::string accentedWords = "caf\xE9 cr\xE8me br\xFbl\xE9\x65 na\xEFve ";
    const std::string plainWords = "question and answer text ";
    const std::string& words = accented ? accentedWords : plainWords;
    for (std::size_t line = 0; line < lines; ++line) {
        std::string body = std::to_string(line) + " ";
        while (body.size() < lineBytes)
            body += words;
        body.resize(lineBytes);
        text += body + "\n";
    }
    return text;
}

std::string WriteTemporaryQuiz(const std::string& text, bool scramble) {
    std::string bytes = text;
    if (scramble)
        ScrambleText(bytes.data(), bytes.size());
    char path[] = "/tmp/sqa-bench-XXXXXX";
    const int descriptor = mkstemp(path);
    if (descriptor < 0)
        std::abort();
    if (write(descriptor, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
        std::abort();
    }
    close(descriptor);
    return path;
}

struct BenchFiles {
    std::string scrambled;
    std::string ansi;
    BenchFiles() {
        platform::SetAnsiCodePage("1252");
        scrambled = WriteTemporaryQuiz(MakeQuizText("QA* Limit", false), true);
        ansi = WriteTemporaryQuiz(MakeQuizText("QA  Limit", true), false);
    }
    ~BenchFiles() {
        std::remove(scrambled.c_str());
        std::remove(ansi.c_str());
    }
};

const BenchFiles& Files() {
    static const BenchFiles files;
    return files;
}

void LoadOrAbort(const std::string& path, QuizReader& quiz) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        std::abort();
    const LoadResult result = LoadQuizFile(
        file, [](const char*) { return true; }, quiz);
    if (result != LoadResult::kLoaded || quiz.cards.count != kMaxCards)
        std::abort();
}

void BM_Baseline_ReadAndScan(benchmark::State& state) {
    const std::string& path = Files().scrambled;
    const auto buffer = std::make_unique<QuizFileBuffer>();
    char* const bytes = buffer->bytes;
    for (auto _ : state) {
        std::FILE* file = std::fopen(path.c_str(), "rb");
        std::fseek(file, 0, SEEK_END);
        const long size = std::ftell(file);
        std::fseek(file, 0, SEEK_SET);
        const std::size_t read = std::fread(bytes, 1, static_cast<std::size_t>(size), file);
        std::fclose(file);
        std::size_t lineFeeds = 0;
        for (const char* at = bytes;
             (at = static_cast<const char*>(std::memchr(at, '\n', bytes + read - at))) != nullptr;
             ++at) {
            ++lineFeeds;
        }
        benchmark::DoNotOptimize(lineFeeds);
    }
}
BENCHMARK(BM_Baseline_ReadAndScan)->Unit(benchmark::kMillisecond);

void BM_LoadScrambledQuiz(benchmark::State& state) {
    const auto quiz = std::make_unique<QuizReader>();
    for (auto _ : state)
        LoadOrAbort(Files().scrambled, *quiz);
}
BENCHMARK(BM_LoadScrambledQuiz)->Unit(benchmark::kMillisecond);

void BM_LoadAnsiQuiz(benchmark::State& state) {
    const auto quiz = std::make_unique<QuizReader>();
    for (auto _ : state)
        LoadOrAbort(Files().ansi, *quiz);
}
BENCHMARK(BM_LoadAnsiQuiz)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
