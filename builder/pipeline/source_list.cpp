#include "builder/pipeline/source_list.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "builder/common/path_name.h"
#include "builder/pipeline/source_folder.h"
#include "builder/render/merged_quiz.h"
#include "core/quiz_file_name.h"
#include "platform/folder_bounds.h"

namespace {

bool IsRegularFile(const std::string& path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

// Whether a folder is at `path`. An entry that cannot be looked at (no permission on the
// way) counts as one, so that the listing says why it cannot be read.
bool IsExistingFolder(const std::string& path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0 ? S_ISDIR(status.st_mode)
                                            : !(errno == ENOENT || errno == ENOTDIR);
}

}  // namespace

SourceList CollectSources(std::string_view startDirectory, std::string_view folderText,
                          MergeObserver* observer) {
    SourceList sources;
    // No folder holds no quiz file: the start directory is not searched in its place.
    if (folderText.empty())
        return sources;
    sources.folder = ResolveFolder(startDirectory, folderText);
    sources.outputName = LastPathName(sources.folder);
    if (!IsExistingFolder(sources.folder))
        return sources;
    bool readable = false;
    errno = 0;
    const std::vector<platform::DirectoryEntry> entries =
        platform::FindEntriesWithExtension(sources.folder, kQuizFileExtension, &readable);
    if (!readable) {
        sources.state = SourceList::Folder::kUnreadable;
        sources.failure = std::strerror(errno != 0 ? errno : ENOENT);
        return sources;
    }
    sources.state = SourceList::Folder::kListed;
    sources.languages = ReadLanguageDeclaration(sources.folder);
    const std::string mergedQuiz = MergedQuizFileName(sources.outputName);
    // Resolved at the first link: most folders hold none.
    std::string realFolder;
    bool realFolderResolved = false;
    // A file left out by name: counted, named after "Created." and told to the observer.
    const auto leaveOut = [&sources, observer](const platform::DirectoryEntry& entry,
                                               LeftOutReason reason, int& count) {
        ++count;
        sources.limits.filesLeftOut.push_back({reason, entry.name});
        if (observer != nullptr)
            observer->OnEntryLeftOut(entry, reason);
    };
    int counted = 0;
    for (const platform::DirectoryEntry& entry : entries) {
        if (entry.path.size() >= kPathBytes) {
            leaveOut(entry, LeftOutReason::kPathTooLong, sources.limits.pathsTooLong);
            continue;
        }
        // A directory named like a quiz file, or a link to nothing, holds no cards. Anything
        // but a file in the merged quiz file's place is a refusal of the plan instead.
        if (!IsRegularFile(entry.path)) {
            if (observer != nullptr && entry.name != mergedQuiz)
                observer->OnEntryLeftOut(entry, LeftOutReason::kNotAFile);
            continue;
        }
        // Quiz folders come from strangers: a link to ~/.ssh/id_rsa named like a quiz file
        // would put the key on the cards. A link is read only when it ends inside the folder.
        if (platform::IsSymbolicLink(entry.path)) {
            if (!realFolderResolved) {
                realFolder = platform::RealPath(sources.folder);
                realFolderResolved = true;
            }
            if (!platform::LeadsInsideFolder(entry.path, realFolder)) {
                leaveOut(entry, LeftOutReason::kLinkOutOfFolder, sources.limits.linksOutOfFolder);
                continue;
            }
        }
        // The merged quiz file is rewritten by the create, and one that cannot be read is
        // left out with a word: neither takes a place that a quiz file could have.
        const bool counts = entry.name != mergedQuiz && access(entry.path.c_str(), R_OK) == 0;
        if (counts && counted >= kMaxSources) {
            ++sources.limits.entriesBeyondTable;
            if (observer != nullptr)
                observer->OnEntryLeftOut(entry, LeftOutReason::kBeyondSourceTable);
            continue;
        }
        counted += counts ? 1 : 0;
        sources.paths.push_back(entry.path);
    }
    if (observer != nullptr)
        observer->OnListed(sources);
    return sources;
}
