// The import of a 64 MB deck made to cost the most: Cloze deletions nested a thousand deep,
// quoted fields full of doubled quotes and line breaks, tags that never close and media
// references, in records that each still give a card, so that the whole file is read; and
// a last quote that never closes, taking in the last 64 KB. Next to `sort` of the same file, the
// tool that anyone would reach for to read a large text file whole, and with the import's
// peak memory (in a child process of its own) next to the deck's size.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "builder/exchange/import_command.h"

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kDeckBytes = 64 * 1024 * 1024;

std::string Repeat(std::string_view piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i)
        text += piece;
    return text;
}

// One record of about 14 KB that still gives one card whole, so that the whole file is
// read: its first field Cloze nested a thousand deep around a comment full of doubled
// quotes and line breaks, its second media references; one record in ten adds tags that
// never close (their text cut to a card's length: one reported loss each).
std::string HostileRecord(int number) {
    return "\"" + Repeat("{{c1::", 1000) + "<!--" + Repeat("\"\"\n", 2000) + "-->q" +
           std::to_string(number) + Repeat("}}", 1000) + "\"\t" + Repeat("[sound:a]", 500) +
           (number % 10 == 0 ? Repeat("<a '", 500) : "") + "b\n";
}

struct HostileDeck {
    std::string folder;
    std::string deck;

    HostileDeck() {
        char pattern[] = "/tmp/sqa-import-bench-XXXXXX";
        if (mkdtemp(pattern) == nullptr)
            std::abort();
        folder = pattern;
        deck = folder + "/hostile.txt";
        std::ofstream out(deck, std::ios::binary);
        std::string text = "#separator:tab\n#html:true\n";
        for (int i = 0; text.size() < kDeckBytes - 64 * 1024; ++i)
            text += HostileRecord(i);
        text += "last\t\"" + std::string(kDeckBytes - text.size() - 7, 'x');
        out << text;
    }
    ~HostileDeck() {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
};

const HostileDeck& Deck() {
    static const HostileDeck deck;
    return deck;
}

// sort runs in a child process, whose processor time the benchmark does not see: both are
// timed by the clock on the wall.
void BM_Baseline_SortOfTheDeck(benchmark::State& state) {
    const std::string command = "sort '" + Deck().deck + "' > /dev/null";
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0)
            state.SkipWithError("sort failed");
    }
    state.counters["deck_bytes"] = static_cast<double>(fs::file_size(Deck().deck));
}
BENCHMARK(BM_Baseline_SortOfTheDeck)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

void BM_ImportOfTheHostileDeck(benchmark::State& state) {
    const HostileDeck& deck = Deck();
    const std::string quizzes = deck.folder + "/quizzes";
    std::size_t cards = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::error_code ignored;
        fs::remove_all(quizzes, ignored);
        state.ResumeTiming();
        const ImportResult result = RunImportCommand("/", deck.deck, quizzes);
        if (!result) {
            state.SkipWithError(result.reason().c_str());
            break;
        }
        cards = std::stoul(result.value().substr(result.value().find(' ') + 1));
    }
    state.counters["cards"] = static_cast<double>(cards);
}
BENCHMARK(BM_ImportOfTheHostileDeck)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

// The peak resident memory of a child process that runs the import once, as a multiple of
// the deck's size (the goal: at most 4).
void BM_ImportPeakMemory(benchmark::State& state) {
    const HostileDeck& deck = Deck();
    const std::string quizzes = deck.folder + "/memory";
    long peakKilobytes = 0;
    for (auto _ : state) {
        std::error_code ignored;
        fs::remove_all(quizzes, ignored);
        const pid_t child = fork();
        if (child == 0) {
            const ImportResult result = RunImportCommand("/", deck.deck, quizzes);
            _exit(result ? 0 : 1);
        }
        int status = 0;
        struct rusage usage {};
        if (child < 0 || wait4(child, &status, 0, &usage) != child || status != 0)
            state.SkipWithError("the import in the child failed");
        peakKilobytes = usage.ru_maxrss;
    }
    const double deckBytes = static_cast<double>(fs::file_size(deck.deck));
    state.counters["peak_rss_bytes"] = static_cast<double>(peakKilobytes) * 1024;
    state.counters["peak_rss_per_deck_byte"] =
        static_cast<double>(peakKilobytes) * 1024 / deckBytes;
}
BENCHMARK(BM_ImportPeakMemory)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
