// A full create of a store at the card limit, next to the least that writing its outputs
// costs: the same files with the same bytes, each opened, written once and closed.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "code_page.h"
#include "create_command.h"
#include "quiz_limits.h"

namespace fs = std::filesystem;

namespace {

constexpr int kSourceFiles = 6;

// Card texts of the lengths authors write: a short question, a longer answer, some
// letters beyond ASCII in the legacy files and Japanese in the UTF-8 ones.
std::string QuestionText(int card, bool utf8) {
    std::string text = utf8 ? "\xE5\x8D\x98\xE8\xAA\x9E " : "Quel est le mot pour ";
    text += std::to_string(card);
    text += utf8 ? " \xE3\x81\xAF\xEF\xBC\x9F"
                 : " \xE0 l'\xE9"
                   "cole ?";
    return text;
}

std::string AnswerText(int card, bool utf8) {
    std::string text = utf8 ? "answer " : "la r\xE9ponse ";
    text += std::to_string(card);
    text += utf8
                ? ": \xE6\x9C\xAC\xE3\x82\x92\xE8\xAA\xAD\xE3\x82\x80 (to read a book), "
                  "\xE6\x89\x8B\xE7\xB4\x99\xE3\x82\x92\xE6\x9B\xB8\xE3\x81\x8F (to write a letter)"
                : " : <b>\xE9t\xE9</b> et <i>hiver</i>, les saisons de l'ann\xE9"
                  "e";
    return text;
}

std::string MakeSourceFolder() {
    std::string pattern = (fs::temp_directory_path() / "create-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
        std::abort();
    const std::string folder = pattern + "/limit";
    fs::create_directory(folder);
    int card = 0;
    for (int file = 0; file < kSourceFiles; ++file) {
        const bool utf8 = file % 2 == 1;
        std::string text = utf8 ? "QAU part\n\n" : "QA  part\n\n";
        const int cards = kMaxCards / kSourceFiles + (file < kMaxCards % kSourceFiles ? 1 : 0);
        for (int i = 0; i < cards; ++i, ++card)
            text += QuestionText(card, utf8) + "\n" + AnswerText(card, utf8) + "\n";
        std::ofstream(folder + "/part" + std::to_string(file) + ".sqa", std::ios::binary) << text;
    }
    return folder;
}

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
        source = MakeSourceFolder();
        const CreateResult result = RunCreateCommand(source, "");
        if (result.outcome != CreateOutcome::kCreated || result.message != "Created.")
            std::abort();
        // The baseline writes the same outputs into folders that exist already, as a
        // repeated create does.
        baseline = source + "-baseline";
        for (const auto& entry : fs::recursive_directory_iterator(source)) {
            const std::string relative = fs::relative(entry.path(), source).string();
            if (entry.is_directory()) {
                fs::create_directories(baseline + "/" + relative);
            } else if (relative.rfind(".sqa") != relative.size() - 4 || relative == "e_limit.sqa") {
                std::ifstream file(entry.path(), std::ios::binary);
                outputs.push_back({relative, std::string(std::istreambuf_iterator<char>(file),
                                                         std::istreambuf_iterator<char>())});
            }
        }
        if (outputs.size() != static_cast<std::size_t>(kMaxCards) + 1 + 8)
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

void BM_CreateCommandAtTheCardLimit(benchmark::State& state) {
    const BenchFolders& folders = Folders();
    for (auto _ : state) {
        const CreateResult result = RunCreateCommand(folders.source, "");
        if (result.outcome != CreateOutcome::kCreated)
            state.SkipWithError(result.message.c_str());
    }
}
BENCHMARK(BM_CreateCommandAtTheCardLimit)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace

BENCHMARK_MAIN();
