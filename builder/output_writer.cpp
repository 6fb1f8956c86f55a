/*
 * Writes the book tree first and the files of the source folder after it. One status runs through
 * both loops: after the first failure no later output is tried, and that failure is what the
 * caller gets.
 */
#include <string_view>

#include "builder/file_output.h"
#include "builder/output_set.h"

namespace {

// Makes every folder on the way to `name` below `root`.
WriteStatus MakeParentFolders(const std::string& root, std::string_view name) {
    // Cuts the name at each slash, outermost folder first: "a/b/c" makes "a", then "a/b". The last
    // component is the file itself and is not made here.
    for (std::size_t slash = name.find('/'); slash != std::string_view::npos;
         slash = name.find('/', slash + 1)) {
        if (WriteStatus status = MakeFolder(JoinPath(root, name.substr(0, slash))); !status.ok)
            return status;
    }
    return WriteStatus::Success();
}

}  // namespace

WriteStatus WriteOutputs(const std::string& sourceFolder, const OutputSet& outputs) {
    RemoveAbandonedTemporaries(sourceFolder);
    const std::string epub = JoinPath(sourceFolder, "epub");
    WriteStatus status = MakeFolder(epub);
    for (const OutputFile& file : outputs.tree) {
        if (status.ok)
            status = MakeParentFolders(epub, file.name);
        if (status.ok)
            status = WriteWholeFile(JoinPath(epub, file.name), file.bytes);
    }
    for (const OutputFile& file : outputs.files) {
        if (status.ok)
            status = ReplaceFileWhole(JoinPath(sourceFolder, file.name), file.bytes);
    }
    return status;
}
