#include "create_command.h"

#include <sys/stat.h>

#include <cerrno>

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <string_view>

#include "browser_page.h"
#include "card_store.h"
#include "epub_writer.h"
#include "file_output.h"
#include "merge_limits_message.h"
#include "merged_quiz_writer.h"
#include "source_merge.h"

int g_passwordOn = 0;

namespace {

std::string CurrentDirectory() {
    char buffer[PATH_MAX];
    return getcwd(buffer, sizeof buffer) != nullptr ? std::string(buffer) : std::string();
}

// Taken once, before anything can change the current directory, so that a relative
// folder means the same folder on every create of the run.
const std::string g_startDirectory = CurrentDirectory();

std::string FolderFromStartDirectory(const std::string& folderText) {
    if (folderText.front() == '/' || g_startDirectory.empty())
        return folderText;
    return JoinPath(g_startDirectory, folderText);
}

CreateResult Failure(std::string message) {
    return {CreateOutcome::kFailed, std::move(message)};
}

// What cannot become a valid set of outputs is refused before anything is written.
std::string RefusalBeforeWriting(const std::string& folderText, const std::string& outputName,
                                 const std::string& password) {
    if (folderText.size() >= kPathBytes)
        return "The folder path is longer than " + std::to_string(kPathBytes - 1) + " bytes.";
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

bool IsExistingFolder(const std::string& path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0 ? S_ISDIR(status.st_mode)
                                            : !(errno == ENOENT || errno == ENOTDIR);
}

void StartAfresh() {
    ClearSources();
    ClearCardStore();
    g_mergedText[0] = '\0';
}

}  // namespace

std::string OutputNameFromFolder(const std::string& folderText) {
    const std::size_t separator = folderText.rfind('/');
    return separator == std::string::npos ? folderText : folderText.substr(separator + 1);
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
        return Failure("Cannot read \"" + folder + "\": " + reason + ".");
    if (g_sourceCount == 0)
        return {CreateOutcome::kNotFound, "Not found."};

    const char* name = outputName.c_str();
    const std::size_t mergedLength = MergedTextLength(name, password.c_str(), g_cardStore.count);
    if (mergedLength > kMaxQuizFileBytes) {
        return Failure("The merged quiz file would hold " + std::to_string(mergedLength) +
                       " bytes, more than the viewer reads (" + std::to_string(kMaxQuizFileBytes) +
                       "): only the first " +
                       std::to_string(CardsThatFitMergedQuiz(name, password.c_str())) + " of " +
                       std::to_string(g_cardStore.count) + " cards fit. Nothing was written.");
    }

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
    if (!status.ok)
        return Failure(std::move(status.message));
    return {CreateOutcome::kCreated, CreatedMessage(limits)};
}
