#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <memory>
#include <vector>

#include "builder/write/output_writer.h"

#include "builder/common/path_name.h"
#include "builder/write/file_output.h"
#include "builder/write/folder_removal.h"
#include "builder/write/output_places.h"
#include "builder/write/output_set.h"
#include "builder/write/output_tree.h"
#include "builder/write/swap_in.h"
#include "platform/file_descriptor.h"

using platform::FileDescriptor;

namespace {

// Outputs written whole under unfinished names, waiting for their places. Whatever is
// still staged when it goes (after a failure, or what holds an earlier output after an
// exchange that was taken back) is removed.
class StagedOutputs {
  public:
    StagedOutputs(int folder, const SystemCalls& calls) : folder_(folder), calls_(calls) {}
    StagedOutputs(const StagedOutputs&) = delete;
    StagedOutputs& operator=(const StagedOutputs&) = delete;
    ~StagedOutputs() {
        for (const Staged& staged : staged_)
            RemoveFolderTree(folder_, staged.name, calls_);
    }

    void Add(std::string name, std::string target) {
        staged_.push_back({std::move(name), std::move(target)});
    }

    // Puts every staged output in place, in the order staged. When one cannot go, the
    // ones already in place are taken back, so that the earlier set stands whole. The
    // earlier tree is removed on another thread when `later` is given, which then owns it.
    Result<> PutAllInPlace(const std::string& folderPath,
                           std::shared_ptr<const EarlierRemoval>* later) {
        std::vector<Placement> placed;
        for (const Staged& staged : staged_) {
            Placement placement;
            Result<> status =
                PutInPlace(folder_, folderPath, staged.name, staged.target, placement, calls_);
            if (!status.made()) {
                for (auto undone = placed.rbegin(); undone != placed.rend(); ++undone)
                    TakeBack(folder_, *undone, calls_);
                return status;
            }
            placed.push_back(std::move(placement));
        }
        // The renames on the disk before the earlier outputs go.
        SyncFolder(folder_, calls_);
        for (Placement& placement : placed) {
            if (later != nullptr && placement.target == kTreeFolder)
                *later =
                    std::make_shared<const EarlierRemoval>(folder_, std::move(placement), calls_);
            else
                RemoveEarlier(folder_, placement, calls_);
        }
        staged_.clear();
        return Result<>::Made();
    }

  private:
    struct Staged {
        std::string name;
        std::string target;
    };
    int folder_;
    const SystemCalls& calls_;
    std::vector<Staged> staged_;
};

}  // namespace

Result<> WriteOutputs(const std::string& sourceFolder, const OutputSet& outputs,
                      const SystemCalls& calls, const CreateWaiting& waiting,
                      std::shared_ptr<const EarlierRemoval>* earlierRemoval) {
    const FileDescriptor folder(open(sourceFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder)
        return FileFailure("write into", sourceFolder, errno);
    // One create of a folder at a time: a second waits until the first is done. The lock
    // goes when its holder ends, as a killed one does.
    const Result<CreateLock> lock = CreateLock::Take(folder.get(), sourceFolder, waiting, calls);
    if (!lock)
        return Result<>::Refused(lock.reason());
    // The plan refused these places; they may have changed since.
    std::vector<std::string> files;
    for (const OutputFile& file : outputs.files)
        files.push_back(file.name);
    if (const Result<> places =
            CheckOutputPlacesAt(folder.get(), sourceFolder, files, !outputs.tree.empty(), calls);
        !places)
        return Result<>::Refused(places.reason());
    // What a create killed half-way left behind. Never the work of one that still runs.
    RemoveAbandonedTemporaries(sourceFolder, calls);

    StagedOutputs staged(folder.get(), calls);
    // The tree's pages are not flushed to the disk one by one, as the three files are:
    // thousands of flushes would take seconds. A kill cannot lose them; a power cut right
    // after the swap can, as it could when the tree was written in place.
    if (!outputs.tree.empty()) {
        std::string fresh;
        if (Result<> status =
                WriteFreshTree(folder.get(), sourceFolder, outputs.tree, fresh, calls);
            !status.made())
            return status;
        staged.Add(std::move(fresh), std::string(kTreeFolder));
    }
    for (const OutputFile& file : outputs.files) {
        Result<> made = Result<>::Made();
        const std::string* bytes = BytesOf(file, made);
        if (bytes == nullptr)
            return made;
        std::string name;
        if (Result<> status =
                StageFileBeside(folder.get(), sourceFolder, file.name, *bytes, name, calls);
            !status.made())
            return status;
        staged.Add(std::move(name), file.name);
    }
    return staged.PutAllInPlace(sourceFolder, earlierRemoval);
}
