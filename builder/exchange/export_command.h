// The export command: a folder's cards, read as a create reads them, as one file that
// another flash-card program imports.
#pragma once

#include <string>

#include "builder/exchange/deck_format.h"
#include "builder/pipeline/command_outcome.h"
#include "builder/pipeline/create_request.h"

struct ExportResult {
    CreateOutcome outcome = CreateOutcome::kCreated;  // kCreated: the file was written
    // "Exported N cards to FILE.", the limits sentence of a create, then one
    // "FOLDER/FILE:LINE: message" line for each thing the format could not hold; or what
    // a create says when it writes nothing.
    std::string message;
    // The file's bytes when it goes to standard output ("-"), for the caller to write.
    std::string standardOutput;
};

// The default file: FOLDER/NAME.FORMAT.txt (FOLDER/NAME.apkg for a package, the study
// page: NAME.study.html), NAME the
// folder's name.
std::string DefaultExportName(const std::string& outputName, ExportFormat format);

// Reads the folder of `request` through the create's front stages (RunFrontStages; its
// password is not used) and writes its cards in `format` to `outputText` (resolved from
// the start directory; "-": into the result's standardOutput), or to the default file
// when that is empty. An output that CheckExportOutput refuses is refused before the
// folder is read. Nothing else is written.
ExportResult RunExportCommand(const CreateRequest& request, ExportFormat format,
                              const std::string& outputText);
