// The builder's check: runs the create's front stages (RunFrontStages: List, Merge, Plan)
// on a folder, writes nothing, and lists what an author should look at, by file and line.
#pragma once

#include <string>
#include <vector>

#include "builder/check/check_observer.h"
#include "builder/common/result.h"

struct FolderCheck {
    int files = 0;                  // quiz files read (or left out by a limit)
    int cards = 0;                  // the cards a create would merge
    std::vector<Finding> findings;  // in listing order of the files, then by line
};

// `folderText` as the user gave it, a relative one taken from `startDirectory` as a create
// takes it; the text names the files in the findings. A refusal that a create of the
// folder would meet is one of the findings, so a check without findings means a create
// that writes its outputs. Refused when the check cannot go on, as a create could not (the
// folder cannot be read, the code page is unknown), in the create's words.
Result<FolderCheck> CheckFolder(const std::string& startDirectory, const std::string& folderText);

// "FOLDER/FILE:LINE: message", or "FOLDER: message" for the folder itself; one line, with
// the names shown as the create's messages show them.
std::string FindingText(const std::string& folderText, const Finding& finding);

// Why a create of the folder answers "Not found." (no folder, a file in its place, no quiz
// file, files left out), as the check tells it: one FindingText line each.
std::vector<std::string> NotFoundReasons(const std::string& startDirectory,
                                         const std::string& folderText);

// "N files, N cards, N findings".
std::string CheckSummary(const FolderCheck& check);
