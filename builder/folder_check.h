// The builder's check: reads a folder's quiz files exactly as a create does, writes
// nothing, and lists what an author should look at, by file and line.
#pragma once

#include <string>
#include <vector>

#include "builder/check_observer.h"

struct FolderCheck {
    bool readable = true;  // false: the folder could not be read; `failure` says why
    std::string failure;
    int files = 0;                  // quiz files read (or left out by a limit)
    int cards = 0;                  // the cards a create would merge
    std::vector<Finding> findings;  // in listing order of the files, then by line
};

// `folderText` as the user gave it; it names the files in the findings.
FolderCheck CheckFolder(const std::string& folderText);

// "FOLDER/FILE:LINE: message", or "FOLDER: message" for the folder itself.
std::string FindingText(const std::string& folderText, const Finding& finding);

// "N files, N cards, N findings".
std::string CheckSummary(const FolderCheck& check);
