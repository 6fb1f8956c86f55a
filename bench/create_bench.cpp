// A full create of a store at the card limit: a first create of the folder, a repeated
// create of it unchanged and one after a card was edited, taking turns; next to the least
// that writing its outputs costs: the same files with the same bytes, each opened, written
// once and closed; next to copying all of them with `cp -r`, over earlier copies and into
// a new folder; and next to copying them into a new folder and packing the tree with
// `zip -qr`, the two jobs a create does besides rendering.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "bench/limit_folder.h"
#include "builder/create_command.h"
#include "core/quiz_file_name.h"
#include "core/quiz_limits.h"
#include "platform/code_page.h"

namespace fs = std::filesystem;

namespace {

struct OutputFile {
    std::string path;  // relative to the folder
    std::string bytes;
};

struct BenchFolders {
    std::string source;
    std::string baseline;
    std::vector<OutputFile> outputs;

    BenchFolders() {
        platform::SetAnsiCodePage("1252");
        source = MakeLimitFolder();
        const CreateResult result = RunCreateCommand({{}, source, {}});
        if (result.outcome != CreateOutcome::kCreated || result.message != "Created.")
            std::abort();
        // The baseline writes the same outputs into folders that exist already, as a
        // repeated create does.
        baseline = source + "-baseline";
        for (const auto& entry : fs::recursive_directory_iterator(source)) {
            const std::string relative = fs::relative(entry.path(), source).string();
            if (entry.is_directory()) {
                fs::create_directories(baseline + "/" + relative);
            } else if (!IsQuizFileName(relative) || relative == "e_limit.sqa") {
                std::ifstream file(entry.path(), std::ios::binary);
                outputs.push_back({relative, std::string(std::istreambuf_iterator<char>(file),
                                                         std::istreambuf_iterator<char>())});
            }
        }
        if (outputs.size() != static_cast<std::size_t>(kMaxCards) + 1 + 9)
            std::abort();
    }
    ~BenchFolders() {
        std::error_code ignored;
        fs::remove_all(fs::path(source).parent_path(), ignored);
    }
};

const BenchFolders& Folders() {
    static const BenchFolders folders;
    return folders;
}

void BM_Baseline_FwriteSameFiles(benchmark::State& state) {
    const BenchFolders& folders = Folders();
    for (auto _ : state) {
        for (const OutputFile& output : folders.outputs) {
            std::FILE* file = std::fopen((folders.baseline + "/" + output.path).c_str(), "wb");
            std::fwrite(output.bytes.data(), 1, output.bytes.size(), file);
            std::fclose(file);
        }
    }
    state.counters["files"] = static_cast<double>(folders.outputs.size());
}
BENCHMARK(BM_Baseline_FwriteSameFiles)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// `cp -r` runs in a child process, whose processor time the benchmark does not see: this
// pair is timed by the clock on the wall.
// `cp -r` of every output of the create (the tree, the merged quiz, the page and the
// packaged book) over the copies of an earlier run, as a repeated create overwrites.
void BM_Baseline_CpROfAllOutputs(benchmark::State& state) {
    const BenchFolders& folders = Folders();
    const std::string copies = folders.source + "-copies";
    fs::create_directories(copies);
    const std::string command = "cd '" + folders.source +
                                "' && cp -r epub e_limit.sqa limit.html limit.epub '" + copies +
                                "'";
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0)
            state.SkipWithError("cp -r failed");
    }
}
BENCHMARK(BM_Baseline_CpROfAllOutputs)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

// `cp -r` of every output into a folder of its own and, when `pack`, then `zip -qr` of the
// tree: the copies of the run before are removed between runs, outside the time.
void CopyIntoANewFolder(benchmark::State& state, bool pack) {
    const BenchFolders& folders = Folders();
    const std::string copies = folders.source + "-fresh-copies";
    std::string command = "cd '" + folders.source + "' && mkdir '" + copies +
                          "' && cp -r epub e_limit.sqa limit.html limit.epub '" + copies + "'";
    if (pack)
        command += " && zip -qr '" + copies + "/tree.zip' epub";
    const std::string removal = "rm -rf '" + copies + "'";
    for (auto _ : state) {
        state.PauseTiming();
        if (std::system(removal.c_str()) != 0)
            state.SkipWithError("rm -rf failed");
        state.ResumeTiming();
        if (std::system(command.c_str()) != 0)
            state.SkipWithError("cp -r or zip -qr failed");
    }
}

void BM_Baseline_CpRIntoANewFolder(benchmark::State& state) {
    CopyIntoANewFolder(state, false);
}
BENCHMARK(BM_Baseline_CpRIntoANewFolder)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3.0)
    ->UseRealTime();

void BM_Baseline_CpRIntoANewFolderAndZipR(benchmark::State& state) {
    CopyIntoANewFolder(state, true);
}
BENCHMARK(BM_Baseline_CpRIntoANewFolderAndZipR)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3.0)
    ->UseRealTime();

// One create, timed until it says "Created.". The removal of the earlier tree goes on
// after that, without the user waiting: it ends outside the time, before the next run
// (and so never runs beside it), when the result that holds it is let go.
void Create(benchmark::State& state, const std::string& folder, CreateResult& result) {
    result = RunCreateCommand({{}, folder, {}}, {}, EarlierTreeRemoval::kAfterReturning);
    if (result.outcome != CreateOutcome::kCreated)
        state.SkipWithError(result.message.c_str());
}

void EndRemoval(benchmark::State& state, CreateResult& result) {
    state.PauseTiming();
    result = {};
    state.ResumeTiming();
}

// A repeated create of the unchanged folder: every output is there already.
void BM_CreateCommandAtTheCardLimit(benchmark::State& state) {
    const BenchFolders& folders = Folders();
    CreateResult result;
    for (auto _ : state) {
        EndRemoval(state, result);
        Create(state, folders.source, result);
    }
}
BENCHMARK(BM_CreateCommandAtTheCardLimit)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3.0)
    ->UseRealTime();

// The first create of the same folder: its outputs are removed between runs, outside the
// time.
void BM_FirstCreateAtTheCardLimit(benchmark::State& state) {
    const BenchFolders& folders = Folders();
    CreateResult result;
    for (auto _ : state) {
        state.PauseTiming();
        result = {};
        for (const char* output : {"epub", "e_limit.sqa", "limit.html", "limit.epub"})
            fs::remove_all(folders.source + "/" + output);
        state.ResumeTiming();
        Create(state, folders.source, result);
    }
}
BENCHMARK(BM_FirstCreateAtTheCardLimit)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

// A create after one card's answer was edited, outside the time: back and forth between
// two answers, so that each run changes the pages of that card.
void BM_CreateAfterOneCardEditedAtTheCardLimit(benchmark::State& state) {
    const BenchFolders& folders = Folders();
    const std::string file = folders.source + "/part1.sqa";
    std::ifstream in(file, std::ios::binary);
    const std::string original((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
    const std::size_t answer = original.find("\nanswer ");
    if (answer == std::string::npos)
        std::abort();
    std::string edited = original;
    edited.replace(answer + 1, 6, "ANSWER");
    bool flip = false;
    CreateResult result;
    for (auto _ : state) {
        state.PauseTiming();
        result = {};
        flip = !flip;
        std::ofstream(file, std::ios::binary | std::ios::trunc) << (flip ? edited : original);
        state.ResumeTiming();
        Create(state, folders.source, result);
    }
    std::ofstream(file, std::ios::binary | std::ios::trunc) << original;
    Create(state, folders.source, result);
}
BENCHMARK(BM_CreateAfterOneCardEditedAtTheCardLimit)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3.0)
    ->UseRealTime();

// Prints, after the table, the create's median time over each baseline's, and the load
// average before and after: a ratio taken on a busy machine says little.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                medians_[run.run_name.function_name] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        const auto create = medians_.find("BM_CreateCommandAtTheCardLimit");
        if (create == medians_.end())
            return;
        // The goals of a repeated create and of one after a card was edited, against the
        // first create of the same folder.
        if (const auto first = medians_.find("BM_FirstCreateAtTheCardLimit");
            first != medians_.end()) {
            std::printf("repeated create / first create (medians): %.2f\n",
                        create->second / first->second);
            if (const auto edited = medians_.find("BM_CreateAfterOneCardEditedAtTheCardLimit");
                edited != medians_.end())
                std::printf("create after one card edited / first create (medians): %.2f\n",
                            edited->second / first->second);
        }
        for (const char* baseline : {"BM_Baseline_CpROfAllOutputs", "BM_Baseline_CpRIntoANewFolder",
                                     "BM_Baseline_CpRIntoANewFolderAndZipR"}) {
            if (const auto found = medians_.find(baseline); found != medians_.end())
                std::printf("create / %s (medians): %.2f\n", baseline + 3,
                            create->second / found->second);
        }
        std::printf("load average at the start %.2f, at the end %.2f\n", loadAtStart_,
                    LoadAverage());
    }
    static double LoadAverage() {
        double load = -1;
        return getloadavg(&load, 1) == 1 ? load : -1;
    }

  private:
    std::map<std::string, double> medians_;
    double loadAtStart_ = LoadAverage();
};

}  // namespace

// Five repetitions in random order unless told otherwise, so that the create and its
// baselines share whatever the machine is doing.
int main(int argc, char** argv) {
    std::vector<char*> arguments(argv, argv + argc);
    std::string repetitions = "--benchmark_repetitions=5";
    std::string interleaving = "--benchmark_enable_random_interleaving=true";
    arguments.insert(arguments.begin() + 1, {repetitions.data(), interleaving.data()});
    int count = static_cast<int>(arguments.size());
    benchmark::Initialize(&count, arguments.data());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
