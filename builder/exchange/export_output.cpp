/*
 * Decides whether an export may write to a given place, without changing anything there.
 * CheckExportOutput handles the name from the command line: it sets standard output apart,
 * resolves other names, turns away quiz file names and passes the rest to CheckExportPath. That
 * one looks at what stands at the path and can also be called alone, for a path that was not named
 * by the user.
 */
#include "builder/exchange/export_output.h"

#include <sys/stat.h>

#include "builder/common/message_text.h"
#include "builder/pipeline/source_folder.h"
#include "core/quiz_file_name.h"

namespace {

// What stands at the path, as a message names it; empty for a regular file.
std::string_view KindOfNonFile(mode_t mode) {
    if (S_ISREG(mode))
        return {};
    if (S_ISDIR(mode))
        return "a folder";
    if (S_ISLNK(mode))
        return "a symbolic link";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "a device";
    if (S_ISFIFO(mode))
        return "a FIFO";
    if (S_ISSOCK(mode))
        return "a socket";
    return "not a regular file";
}

}  // namespace

Result<> CheckExportPath(const std::string& path, std::string_view shown) {
    struct stat status {};
    // lstat looks at a link itself, so that a link to a regular file, or to nothing, is refused as
    // a link. With stat the first would pass as a file and the second as a new name.
    if (lstat(path.c_str(), &status) != 0)
        return Result<>::Made();  // a new name; a path that cannot be written fails at the write
    const std::string_view kind = KindOfNonFile(status.st_mode);
    if (kind.empty())
        return Result<>::Made();
    return Result<>::Refused(
        "The export file " + QuotedName(shown) + " is " + std::string(kind) +
        ": an export replaces only a regular file. Name a regular file, a new file or \"-\" "
        "for standard output. Nothing was written.");
}

Result<ExportOutput> CheckExportOutput(std::string_view startDirectory,
                                       std::string_view outputText) {
    ExportOutput output;
    // Must come before resolving, or "-" would be taken for a file name.
    if (outputText == "-") {
        output.standardOutput = true;
        return Result<ExportOutput>::Made(std::move(output));
    }
    output.path = ResolveFolder(startDirectory, outputText);
    if (IsQuizFileName(output.path)) {
        return Result<ExportOutput>::Refused(
            "The export file " + QuotedName(outputText) +
            " would be listed as a quiz file: choose a name that does not end "
            "in \".sqa\".");
    }
    if (const Result<> path = CheckExportPath(output.path, outputText); !path)
        return Result<ExportOutput>::Refused(path.reason());
    return Result<ExportOutput>::Made(std::move(output));
}
