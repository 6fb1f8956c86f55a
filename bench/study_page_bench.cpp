// The study page of a folder at the card limit. Goals: the file holds at most the card
// texts' bytes plus 68 KB, and it is ready for the first tap in under 300 ms in headless
// Chromium. Rendering is timed next to the browser page from the same book model; after
// the benchmarks, both pages are opened in Chromium by bench/study_page_ready.mjs (when
// node is on PATH and tests/browser has its packages) and their times compared, and the
// study app's folder served from 127.0.0.1 next to them.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/limit_folder.h"
#include "builder/create_command.h"
#include "builder/exchange/export_command.h"
#include "builder/pipeline/source_merge.h"
#include "builder/render/book_model.h"
#include "builder/render/browser_page.h"
#include "builder/render/study_page.h"
#include "core/card_store.h"
#include "platform/code_page.h"

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kAllowanceBytes = 68 * 1024;
// The study app's folder: the page, its manifest, icons and worker.
constexpr std::size_t kAppAllowanceBytes = 100 * 1024;

struct LimitPages {
    std::string source;
    std::string browserPage;  // written by a create
    std::string studyPage;    // written by the export
    std::string studyApp;     // the folder written by the app's export
    std::size_t textBytes = 0;
    std::unique_ptr<CardStore> cards = std::make_unique<CardStore>();

    LimitPages() {
        platform::SetAnsiCodePage("1252");
        source = MakeLimitFolder();
        if (RunCreateCommand({{}, source, {}}).outcome != CreateOutcome::kCreated)
            std::abort();
        if (RunExportCommand({{}, source, {}}, ExportFormat::kStudy, {}).outcome !=
            CreateOutcome::kCreated)
            std::abort();
        if (RunExportCommand({{}, source, {}}, ExportFormat::kStudyApp, {}).outcome !=
            CreateOutcome::kCreated)
            std::abort();
        browserPage = source + "/limit.html";
        studyApp = source + "/limit.study";
        studyPage = source + "/limit.study.html";
        // The cards as the export reads them.
        MergeSources(CollectSources({}, source), *cards);
        for (int i = 0; i < cards->count; ++i)
            textBytes += SlotText(cards->questions[i]).size() + SlotText(cards->answers[i]).size();
    }
    ~LimitPages() {
        std::error_code ignored;
        fs::remove_all(fs::path(source).parent_path(), ignored);
    }
};

const LimitPages& Pages() {
    static const LimitPages pages;
    return pages;
}

void BM_RenderStudyPage(benchmark::State& state) {
    Pages();
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string page =
            StudyPage(MakeBookModel(*Pages().cards, "limit"), {"limit", "fr"}, "/limit");
        bytes = page.size();
        benchmark::DoNotOptimize(page.data());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
    state.counters["goal_bytes"] = static_cast<double>(Pages().textBytes + kAllowanceBytes);
}
BENCHMARK(BM_RenderStudyPage)->Unit(benchmark::kMillisecond);

void BM_Baseline_RenderBrowserPage(benchmark::State& state) {
    Pages();
    for (auto _ : state) {
        const std::string page = BrowserPage(MakeBookModel(*Pages().cards, "limit"));
        benchmark::DoNotOptimize(page.data());
    }
}
BENCHMARK(BM_Baseline_RenderBrowserPage)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const LimitPages& pages = Pages();
    const auto studyBytes = static_cast<std::size_t>(fs::file_size(pages.studyPage));
    const std::size_t goal = pages.textBytes + kAllowanceBytes;
    std::printf("study page: %zu bytes; card texts %zu bytes + 68 KB = %zu bytes: %s\n", studyBytes,
                pages.textBytes, goal, studyBytes <= goal ? "within" : "OVER");
    std::size_t appBytes = 0;
    for (const auto& entry : fs::directory_iterator(pages.studyApp))
        appBytes += static_cast<std::size_t>(entry.file_size());
    const std::size_t appGoal = pages.textBytes + kAppAllowanceBytes;
    std::printf("study app: %zu bytes in all; card texts %zu bytes + 100 KB = %zu bytes: %s\n",
                appBytes, pages.textBytes, appGoal, appBytes <= appGoal ? "within" : "OVER");
    const bool sizesWithin = studyBytes <= goal && appBytes <= appGoal;
    if (std::system("command -v node >/dev/null 2>&1") != 0) {
        std::printf("node is not on PATH: the time to the first tap is not measured\n");
        return sizesWithin ? 0 : 1;
    }
    const std::string command = std::string("node ") + SQA_STUDY_READY_SCRIPT + " '" +
                                pages.browserPage + "' '" + pages.studyPage + "' '" +
                                pages.studyApp + "'";
    const int ready = std::system(command.c_str());
    return sizesWithin && ready == 0 ? 0 : 1;
}
