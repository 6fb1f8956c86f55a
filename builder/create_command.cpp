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
#include "builder/browser_page.h"
#include "builder/epub_package.h"
#include "builder/epub_writer.h"
#include "builder/file_output.h"
#include "builder/merge_limits_message.h"
#include "builder/merged_quiz_writer.h"
#include "builder/output_name.h"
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
    g_mergedText[0] = '\0';
}

}  // namespace

std::string OutputNameFromFolder(const std::string& folderText) {
    return folderText.empty() ? std::string() : LastPathName(FolderFromStartDirectory(folderText));
}

MergedFolder MergeFolderAsCreate(const std::string& folderText, const std::string& password,
                                 MergeObserver* observer) {
    StartAfresh();
    MergedFolder merged;
    const auto stop = [&merged](CreateOutcome outcome, std::string message) {
        merged.outcome = outcome;
        merged.message = std::move(message);
        return merged;
    };
    merged.outputName = OutputNameFromFolder(folderText);
    if (std::string refusal = RefusalBeforeWriting(folderText, merged.outputName, password);
        !refusal.empty()) {
        return stop(CreateOutcome::kFailed, std::move(refusal));
    }

    // A folder that is not there holds no quiz file: the answer is the one for an empty
    // folder, and no other folder is searched in its place.
    if (folderText.empty() || !IsExistingFolder(FolderFromStartDirectory(folderText)))
        return stop(CreateOutcome::kNotFound, "Not found.");
    merged.folder = FolderFromStartDirectory(folderText);
    std::string reason;
    if (!MergeFolder(merged.folder, merged.limits, reason, observer))
        return stop(CreateOutcome::kFailed, CannotMessage("read", merged.folder, reason));
    if (g_sourceCount == 0)
        return stop(CreateOutcome::kNotFound, "Not found.");
    const std::string mergedName = "e_" + merged.outputName + ".sqa";
    if (const std::string path = JoinPath(merged.folder, mergedName); IsPlainQuizFile(path)) {
        return stop(CreateOutcome::kFailed,
                    "\"" + path + "\" is a quiz file that the builder did not write, and the " +
                        "merged quiz file needs its name \"" + mergedName +
                        "\": rename it, and its cards are merged with the others.");
    }

    const char* name = merged.outputName.c_str();
    const std::size_t mergedLength = MergedTextLength(name, password.c_str(), g_cardStore.count);
    if (mergedLength > kMaxQuizFileBytes) {
        return stop(CreateOutcome::kFailed,
                    "The merged quiz file would hold " + std::to_string(mergedLength) +
                        " bytes, more than the viewer reads (" + std::to_string(kMaxQuizFileBytes) +
                        "): only the first " +
                        std::to_string(CardsThatFitMergedQuiz(name, password.c_str())) + " of " +
                        std::to_string(g_cardStore.count) + " cards fit. Nothing was written.");
    }
    return merged;
}

CreateResult RunCreateCommand(const std::string& folderText, const std::string& password) {
    const MergedFolder merged = MergeFolderAsCreate(folderText, password);
    if (merged.outcome != CreateOutcome::kCreated)
        return {merged.outcome, merged.message};
    const std::string& folder = merged.folder;
    const std::string& outputName = merged.outputName;
    const MergeLimits& limits = merged.limits;
    const char* name = outputName.c_str();

    BookMetadata book;
    book.title = outputName;
    book.language = LanguageFromEnvironment();
    book.identifier = BookIdentifierFromCards(outputName);
    if (std::string message;
        !BookTime(SourcesOtherThanMergedQuiz(outputName), book.modified, message))
        return Failure(std::move(message));

    // What a create killed half-way left behind; the outputs it wrote are whole.
    RemoveAbandonedTemporaries(folder);
    const std::string epub = JoinPath(folder, "epub");
    const std::string metaInf = JoinPath(epub, "META-INF");
    const std::string oebps = JoinPath(epub, "OEBPS");
    WriteStatus status = MakeFolder(epub);
    if (status.ok)
        status = WriteMimetypeFile(epub);
    if (status.ok)
        status = MakeFolder(metaInf);
    if (status.ok)
        status = WriteContainerFile(metaInf, name);
    if (status.ok)
        status = MakeFolder(oebps);
    if (status.ok)
        status = WriteMergedQuiz(folder, name, password.c_str());
    if (status.ok)
        status = WriteEpubContent(oebps, name);
    if (status.ok)
        status = WriteBrowserPage(folder, name);
    if (status.ok)
        status = WriteEpubPackage(JoinPath(folder, outputName + ".epub"), book);
    if (!status.ok)
        return Failure(std::move(status.message));
    return {CreateOutcome::kCreated, CreatedMessage(limits)};
}
