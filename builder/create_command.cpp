#include "builder/create_command.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

#include "builder/book_metadata.h"
#include "builder/file_output.h"
#include "builder/merge_limits_message.h"
#include "builder/merged_quiz_writer.h"
#include "builder/output_name.h"
#include "builder/output_plan.h"
#include "builder/output_render.h"
#include "builder/output_set.h"
#include "builder/source_merge.h"
#include "core/card_store.h"
#include "core/line_reader.h"
#include "core/quiz_header.h"
#include "core/quiz_limits.h"
#include "platform/code_page.h"

int g_passwordOn = 0;

namespace {

std::string CurrentDirectory() {
    char buffer[PATH_MAX];
    return getcwd(buffer, sizeof buffer) != nullptr ? std::string(buffer) : std::string();
}

// Taken once, before anything can change the current directory, so that a relative
// folder means the same folder on every create of the run.
const std::string g_startDirectory = CurrentDirectory();

// The folder as the create uses it: absolute, with "." and ".." resolved.
std::string FolderFromStartDirectory(const std::string& folderText) {
    const std::string path = folderText.front() == '/' || g_startDirectory.empty()
                                 ? folderText
                                 : JoinPath(g_startDirectory, folderText);
    const std::string normal = LexicallyNormalPath(path);
    return normal.empty() ? std::string(".") : normal;
}

CreateResult Failure(std::string message) {
    return {CreateOutcome::kFailed, std::move(message)};
}

// What cannot become a valid set of outputs is refused before anything is written.
std::string RefusalBeforeWriting(const std::string& folderText, const std::string& outputName,
                                 const std::string& password) {
    // Every non-ASCII text would come out empty.
    if (std::string unknown = platform::UnknownCodePageMessage(); !unknown.empty())
        return unknown;
    if (folderText.size() >= kPathBytes)
        return "The folder path is longer than " + std::to_string(kPathBytes - 1) + " bytes.";
    if (!folderText.empty() && outputName.empty()) {
        return "The folder \"" + FolderFromStartDirectory(folderText) +
               "\" has no name for the outputs to take: choose a folder below it.";
    }
    if (std::string refusal = OutputNameRefusal(outputName); !refusal.empty())
        return refusal;
    if (outputName.size() > kMaxOutputNameBytes) {
        return "The folder name is longer than " + std::to_string(kMaxOutputNameBytes) +
               " bytes: the outputs cannot be named after it.";
    }
    if (g_passwordOn == 1) {
        if (password.size() > kMaxPasswordBytes)
            return "The password is longer than " + std::to_string(kMaxPasswordBytes) + " bytes.";
        if (password.find_first_of("\r\n") != std::string::npos)
            return "The password must be a single line.";
    }
    return {};
}

// True when the file at `path` is a regular file whose header does not mark it scrambled:
// one that an author wrote, which the merged quiz file must not replace.
bool IsPlainQuizFile(const std::string& path) {
    struct stat status {};
    if (stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return false;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return true;  // it is there, and a create could not tell what it holds
    // A byte order mark, the header line and its terminator; two NULs end the text.
    char head[3 + kLineBufferBytes + 2] = {};
    const std::size_t length = std::fread(head, 1, sizeof head - 2, file);
    std::fclose(file);
    const std::size_t start = length >= 3 && std::memcmp(head, "\xEF\xBB\xBF", 3) == 0 ? 3 : 0;
    char line[kLineBufferBytes] = {};
    std::size_t consumed = 0;
    ReadLine(head + start, line, consumed);
    return line[2] != kScrambledMark;
}

bool IsExistingFolder(const std::string& path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0 ? S_ISDIR(status.st_mode)
                                            : !(errno == ENOENT || errno == ENOTDIR);
}

// The listed quiz files, but for the merged quiz file, which every create rewrites: its
// time would make each package differ from the one before.
std::vector<std::string> SourcesOtherThanMergedQuiz(const std::string& outputName) {
    const std::string mergedQuiz = "e_" + outputName + ".sqa";
    std::vector<std::string> paths;
    for (int i = 0; i < g_sourceCount; ++i) {
        const std::string_view path = g_sourcePaths[i];
        const std::size_t slash = path.rfind('/');
        if (path.substr(slash == std::string_view::npos ? 0 : slash + 1) != mergedQuiz)
            paths.emplace_back(path);
    }
    return paths;
}

void StartAfresh() {
    ClearSources();
    ClearCardStore();
}

}  // namespace

std::string OutputNameFromFolder(const std::string& folderText) {
    return folderText.empty() ? std::string() : LastPathName(FolderFromStartDirectory(folderText));
}

CreateResult RunCreateCommand(const std::string& folderText, const std::string& password) {
    StartAfresh();
    const std::string outputName = OutputNameFromFolder(folderText);
    if (std::string refusal = RefusalBeforeWriting(folderText, outputName, password);
        !refusal.empty()) {
        return Failure(std::move(refusal));
    }

    // A folder that is not there holds no quiz file: the answer is the one for an empty
    // folder, and no other folder is searched in its place.
    if (folderText.empty() || !IsExistingFolder(FolderFromStartDirectory(folderText)))
        return {CreateOutcome::kNotFound, "Not found."};
    const std::string folder = FolderFromStartDirectory(folderText);
    MergeLimits limits;
    std::string reason;
    if (!MergeFolder(folder, limits, reason))
        return Failure(CannotMessage("read", folder, reason));
    if (g_sourceCount == 0)
        return {CreateOutcome::kNotFound, "Not found."};
    const std::string mergedName = "e_" + outputName + ".sqa";
    if (const std::string merged = JoinPath(folder, mergedName); IsPlainQuizFile(merged)) {
        return Failure("\"" + merged +
                       "\" is a quiz file that the builder did not write, and the " +
                       "merged quiz file needs its name \"" + mergedName +
                       "\": rename it, and its cards are merged with the others.");
    }

    // The password line ends at a NUL, as the viewer reads it.
    const std::string passwordLine =
        g_passwordOn == 1 ? std::string(password.c_str()) : std::string();
    const std::size_t mergedLength =
        MergedTextLength(g_cardStore, outputName, passwordLine, g_cardStore.count);
    if (mergedLength > kMaxQuizFileBytes) {
        return Failure(
            "The merged quiz file would hold " + std::to_string(mergedLength) +
            " bytes, more than the viewer reads (" + std::to_string(kMaxQuizFileBytes) +
            "): only the first " +
            std::to_string(CardsThatFitMergedQuiz(g_cardStore, outputName, passwordLine)) + " of " +
            std::to_string(g_cardStore.count) + " cards fit. Nothing was written.");
    }

    OutputPlan plan;
    plan.folder = folder;
    plan.outputName = outputName;
    plan.passwordLine = passwordLine;
    plan.limits = limits;
    plan.book.title = outputName;
    plan.book.language = LanguageFromEnvironment();
    plan.book.identifier = BookIdentifierFromCards(g_cardStore, outputName);
    if (plan.book.identifier.empty())
        return Failure("The book's identifier cannot be made: SHA-1 is not available.");
    if (std::string message;
        !BookTime(SourcesOtherThanMergedQuiz(outputName), plan.book.modified, message))
        return Failure(std::move(message));

    WriteStatus status;
    try {
        status = WriteOutputs(plan.folder, RenderOutputs(g_cardStore, plan));
    } catch (const RenderFailure& failure) {
        return Failure(failure.what());
    }
    if (!status.ok)
        return Failure(std::move(status.message));
    return {CreateOutcome::kCreated, CreatedMessage(plan.limits)};
}
