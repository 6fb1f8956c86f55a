// Where an export may write: checked before the folder is read, so that a refused output
// costs nothing and changes nothing.
#pragma once

#include <string>
#include <string_view>

#include "builder/common/result.h"

struct ExportOutput {
    bool standardOutput = false;  // "-"
    std::string path;             // resolved from the start directory, as the folder is
};

// The output named on the command line. "-" is standard output. Any other name must not
// end in ".sqa" in any case (the next create would list it as a quiz file) and must be a
// regular file or a name that does not exist yet: a folder, a device, a FIFO, a socket or
// a symbolic link is refused, since replacing it would destroy what is not a file that
// an export wrote (and a link may lead out of anywhere the user meant). Refused with why
// the export may not write there.
Result<ExportOutput> CheckExportOutput(std::string_view startDirectory,
                                       std::string_view outputText);

// Whether the export may replace what is at `path`: a regular file or nothing yet. `shown`
// is the name as the user gave it.
Result<> CheckExportPath(const std::string& path, std::string_view shown);
