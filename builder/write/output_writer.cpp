#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <vector>

#include "builder/write/output_writer.h"

#include "builder/common/path_name.h"
#include "builder/write/file_descriptor.h"
#include "builder/write/file_output.h"
#include "builder/write/folder_removal.h"
#include "builder/write/output_set.h"
#include "builder/write/output_tree.h"
#include "builder/write/swap_in.h"

namespace {

// Refuses, before anything is written, a place that an output cannot take: a folder where
// a file goes, or a file where the tree goes.
WriteStatus CheckPlaces(int folder, const std::string& folderPath, const OutputSet& outputs) {
    struct stat status {};
    for (const OutputFile& file : outputs.files) {
        if (fstatat(folder, file.name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISDIR(status.st_mode))
            return FileFailure("write", JoinPath(folderPath, file.name), EISDIR);
    }
    const std::string tree(kTreeFolder);
    if (!outputs.tree.empty() && fstatat(folder, tree.c_str(), &status, 0) == 0 &&
        !S_ISDIR(status.st_mode))
        return FileFailure("make the folder", JoinPath(folderPath, tree), ENOTDIR);
    return WriteStatus::Success();
}

// Outputs written whole under unfinished names, waiting for their places. Whatever is
// still staged when it goes (after a failure, or what holds an earlier output after an
// exchange that was taken back) is removed.
class StagedOutputs {
  public:
    explicit StagedOutputs(int folder) : folder_(folder) {}
    StagedOutputs(const StagedOutputs&) = delete;
    StagedOutputs& operator=(const StagedOutputs&) = delete;
    ~StagedOutputs() {
        for (const Staged& staged : staged_)
            RemoveFolderTree(folder_, staged.name);
    }

    void Add(std::string name, std::string target) {
        staged_.push_back({std::move(name), std::move(target)});
    }

    // Puts every staged output in place, in the order staged. When one cannot go, the
    // ones already in place are taken back, so that the earlier set stands whole.
    WriteStatus PutAllInPlace(const std::string& folderPath) {
        std::vector<Placement> placed;
        for (const Staged& staged : staged_) {
            Placement placement;
            WriteStatus status =
                PutInPlace(folder_, folderPath, staged.name, staged.target, placement);
            if (!status.ok) {
                for (auto undone = placed.rbegin(); undone != placed.rend(); ++undone)
                    TakeBack(folder_, *undone);
                return status;
            }
            placed.push_back(std::move(placement));
        }
        // The renames on the disk before the earlier outputs go.
        SyncFolder(folder_);
        for (const Placement& placement : placed)
            RemoveEarlier(folder_, placement);
        staged_.clear();
        return WriteStatus::Success();
    }

  private:
    struct Staged {
        std::string name;
        std::string target;
    };
    int folder_;
    std::vector<Staged> staged_;
};

}  // namespace

WriteStatus WriteOutputs(const std::string& sourceFolder, const OutputSet& outputs) {
    const FileDescriptor folder(open(sourceFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder)
        return FileFailure("write into", sourceFolder, errno);
    // What a create killed half-way left behind. Never the work of one that still runs.
    RemoveAbandonedTemporaries(sourceFolder);
    if (WriteStatus status = CheckPlaces(folder.get(), sourceFolder, outputs); !status.ok)
        return status;

    StagedOutputs staged(folder.get());
    // The tree's pages are not flushed to the disk one by one, as the three files are:
    // thousands of flushes would take seconds. A kill cannot lose them; a power cut right
    // after the swap can, as it could when the tree was written in place.
    if (!outputs.tree.empty()) {
        std::string fresh;
        if (WriteStatus status = WriteFreshTree(folder.get(), sourceFolder, outputs.tree, fresh);
            !status.ok)
            return status;
        staged.Add(std::move(fresh), std::string(kTreeFolder));
    }
    for (const OutputFile& file : outputs.files) {
        WriteStatus made;
        const std::string* bytes = BytesOf(file, made);
        if (bytes == nullptr)
            return made;
        std::string name;
        if (WriteStatus status =
                StageFileBeside(folder.get(), sourceFolder, file.name, *bytes, name);
            !status.ok)
            return status;
        staged.Add(std::move(name), file.name);
    }
    return staged.PutAllInPlace(sourceFolder);
}
