// Checking a folder at the card limit, next to the merge step of a create of the same
// folder: the listing and the reading of every quiz file into the card store.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "bench/limit_folder.h"
#include "builder/check/folder_check.h"
#include "builder/pipeline/source_merge.h"
#include "core/card_store.h"
#include "core/quiz_limits.h"
#include "platform/code_page.h"

namespace fs = std::filesystem;

namespace {

struct BenchFolder {
    std::string clean;      // no finding
    std::string everyLine;  // a finding on every card line
    BenchFolder() {
        platform::SetAnsiCodePage("1252");
        clean = MakeLimitFolder();
        // The same cards in one more folder whose legacy lines each hold a byte that
        // 1252 leaves undefined and whose UTF-8 lines each hold a legacy byte.
        everyLine = fs::path(clean).parent_path() / "every-line";
        fs::create_directory(everyLine);
        for (const auto& entry : fs::directory_iterator(clean)) {
            std::ifstream in(entry.path(), std::ios::binary);
            std::string text((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
            const bool utf8 = text.compare(0, 3, "QAU") == 0;
            std::string marked;
            for (std::size_t i = 0, line = 1; i < text.size(); ++i) {
                if (text[i] == '\n' && ++line > 3)
                    marked += utf8 ? '\xE9' : '\x81';
                marked += text[i];
            }
            std::ofstream(everyLine + "/" + entry.path().filename().string(), std::ios::binary)
                << marked;
        }
        const FolderCheck check = CheckFolder({}, clean).value();
        if (check.cards != kMaxCards || !check.findings.empty())
            std::abort();
    }
    ~BenchFolder() {
        std::error_code ignored;
        fs::remove_all(fs::path(clean).parent_path(), ignored);
    }
};

const BenchFolder& Folder() {
    static const BenchFolder folder;
    return folder;
}

void BM_Baseline_MergeStepOfACreate(benchmark::State& state) {
    const BenchFolder& folder = Folder();
    // One store for every round, as one command keeps one.
    const auto cards = std::make_unique<CardStore>();
    for (auto _ : state) {
        const SourceList sources = CollectSources({}, folder.clean);
        MergeSources(sources, *cards);
        if (cards->count != kMaxCards)
            state.SkipWithError("the merge did not read the folder");
    }
}
BENCHMARK(BM_Baseline_MergeStepOfACreate)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_CheckAtTheCardLimit(benchmark::State& state) {
    const BenchFolder& folder = Folder();
    for (auto _ : state) {
        const FolderCheck check = CheckFolder({}, folder.clean).value();
        benchmark::DoNotOptimize(check.findings.size());
    }
}
BENCHMARK(BM_CheckAtTheCardLimit)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_CheckAtTheCardLimitWithAFindingOnEveryLine(benchmark::State& state) {
    const BenchFolder& folder = Folder();
    for (auto _ : state) {
        const FolderCheck check = CheckFolder({}, folder.everyLine).value();
        benchmark::DoNotOptimize(check.findings.size());
    }
    state.counters["findings"] =
        static_cast<double>(CheckFolder({}, folder.everyLine).value().findings.size());
}
BENCHMARK(BM_CheckAtTheCardLimitWithAFindingOnEveryLine)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
