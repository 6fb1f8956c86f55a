// The export command: a folder's cards, read as a create reads them, as one file that
// another flash-card program imports.
#pragma once

#include <string>

#include "builder/create_command.h"
#include "builder/exchange/deck_export.h"

struct ExportResult {
    CreateOutcome outcome = CreateOutcome::kCreated;  // kCreated: the file was written
    // "Exported N cards to FILE.", the limits sentence of a create, then one
    // "FOLDER/FILE:LINE: message" line for each thing the format could not hold; or what
    // a create says when it writes nothing.
    std::string message;
};

// The default file: FOLDER/NAME.FORMAT.txt (the study page: NAME.study.html), NAME the
// folder's name.
std::string DefaultExportName(const std::string& outputName, ExportFormat format);

// Reads the folder of `request` through the create's List, Merge and Plan stages (its
// password is not used) and writes its cards in `format` to `outputText`, or to the
// default file when that is empty. Nothing else is written.
ExportResult RunExportCommand(const CreateRequest& request, ExportFormat format,
                              const std::string& outputText);
