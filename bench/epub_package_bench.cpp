// Writing the packaged book of a store at the card limit, next to `zip -qr` of the EPUB
// tree of the same cards: the tool that anyone would reach for to pack a book by hand;
// and every output of that store rendered in memory.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/limit_folder.h"
#include "builder/create_command.h"
#include "builder/pipeline/source_merge.h"
#include "builder/render/book_metadata.h"
#include "builder/render/book_model.h"
#include "builder/render/epub_book.h"
#include "builder/render/output_render.h"
#include "builder/write/file_output.h"
#include "core/card_store.h"
#include "platform/code_page.h"

namespace fs = std::filesystem;

namespace {

struct PackageFolders {
    std::string source;
    BookMetadata book;
    std::unique_ptr<CardStore> cards = std::make_unique<CardStore>();

    PackageFolders() {
        platform::SetAnsiCodePage("1252");
        source = MakeLimitFolder();
        // The cards as the create merges them; the create writes the tree that zip packs.
        MergeSources(CollectSources({}, source), *cards);
        const CreateResult result = RunCreateCommand({{}, source, {}});
        if (result.outcome != CreateOutcome::kCreated || cards->count != kMaxCards)
            std::abort();
        book.title = "limit";
        book.language = "en";
        book.identifier = BookIdentifierFromCards(*cards, book.title);
        book.modified = 1700000000;
    }
    ~PackageFolders() {
        std::error_code ignored;
        fs::remove_all(fs::path(source).parent_path(), ignored);
    }
};

const PackageFolders& Folders() {
    static const PackageFolders folders;
    return folders;
}

// zip runs in a child process, whose processor time the benchmark does not see: both are
// timed by the clock on the wall.
void BM_Baseline_ZipQrOfTheTree(benchmark::State& state) {
    const PackageFolders& folders = Folders();
    const std::string command =
        "cd '" + folders.source + "' && rm -f tree.zip && zip -qr tree.zip epub";
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0)
            state.SkipWithError("zip -qr failed");
    }
    state.counters["bytes"] = static_cast<double>(fs::file_size(folders.source + "/tree.zip"));
}
BENCHMARK(BM_Baseline_ZipQrOfTheTree)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

void BM_WriteEpubPackageAtTheCardLimit(benchmark::State& state) {
    const PackageFolders& folders = Folders();
    const std::string path = folders.source + "/bench.epub";
    for (auto _ : state) {
        const Result<std::string> package =
            EpubPackage(MakeBookModel(*folders.cards, folders.book.title), folders.book);
        const Result<> status =
            package ? ReplaceFileWhole(path, package.value()) : Result<>::Refused(package.reason());
        if (!status.made())
            state.SkipWithError(status.reason().c_str());
    }
    state.counters["bytes"] = static_cast<double>(fs::file_size(path));
}
BENCHMARK(BM_WriteEpubPackageAtTheCardLimit)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3.0)
    ->UseRealTime();

// Every output of a create at the card limit made in memory, as the create's render
// stage makes them: the part of a create that the writing does not include.
void BM_RenderOutputsAtTheCardLimit(benchmark::State& state) {
    const PackageFolders& folders = Folders();
    OutputPlan plan;
    plan.folder = folders.source;
    plan.outputName = folders.book.title;
    plan.book = folders.book;
    std::size_t bytes = 0;
    for (auto _ : state) {
        OutputSet outputs;
        if (!RenderOutputs(*folders.cards, plan, outputs).made())
            state.SkipWithError("the outputs could not be rendered");
        bytes = 0;
        for (const std::vector<OutputFile>* files : {&outputs.files, &outputs.tree}) {
            for (const OutputFile& file : *files) {
                Result<> made = Result<>::Made();
                const std::string* fileBytes = BytesOf(file, made);
                bytes += fileBytes != nullptr ? fileBytes->size() : 0;
            }
        }
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_RenderOutputsAtTheCardLimit)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace

BENCHMARK_MAIN();
