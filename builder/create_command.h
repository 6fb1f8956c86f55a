// The create command: everything the builder's "create" produces, without a window.
#pragma once

#include <string>

#include "builder/source_merge.h"

enum class CreateOutcome {
    kCreated,   // every output was written
    kNotFound,  // the folder holds no quiz file: nothing was written
    kFailed,    // an output could not be written: `message` names it and the reason
};

struct CreateResult {
    CreateOutcome outcome = CreateOutcome::kCreated;
    // What the user is told: "Created." (followed by one sentence when a limit was
    // reached), "Not found.", or the failure message.
    std::string message;
};

// 1 while the password option is on: the merged quiz file then carries the password.
extern int g_passwordOn;

// The output name: the last component of the folder, after trailing slashes are dropped
// and "." and ".." resolved (a relative folder from the directory the program started
// in), so "." gives the name of that directory. Empty for "/" and for an empty text.
std::string OutputNameFromFolder(const std::string& folderText);

// Runs one create command on the folder text (UTF-8; a relative folder is taken from the
// directory the program started in). `password` is in the legacy code page and is written
// only while g_passwordOn is 1. Every call starts from an empty source list and card store.
// Refused before anything is written: an unknown code page, a folder without a name or
// whose name the outputs cannot hold, a password that does not fit, and a hand-written
// quiz file under the merged quiz file's name.
CreateResult RunCreateCommand(const std::string& folderText, const std::string& password);

// The input side of a create on its own, for a command that turns a folder's cards into
// something other than the create's outputs: the create's refusals (without a password),
// its listing and its merge into g_cardStore, with `observer` listening.
struct MergedFolder {
    CreateOutcome outcome = CreateOutcome::kCreated;  // kCreated: the cards are merged
    std::string message;                              // otherwise: what the create says
    std::string folder;                               // as the create uses it
    std::string outputName;
    MergeLimits limits;
};
MergedFolder MergeFolderAsCreate(const std::string& folderText, const std::string& password,
                                 MergeObserver* observer = nullptr);
