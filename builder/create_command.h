// The create command: everything the builder's "create" produces, without a window.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "builder/pipeline/command_outcome.h"
#include "builder/pipeline/create_request.h"
#include "builder/write/create_lock.h"
#include "builder/write/earlier_removal.h"

struct CreateResult {
    CreateOutcome outcome = CreateOutcome::kCreated;
    // What the user is told: "Created." (followed by one sentence when a limit was
    // reached), "Not found." (the same), or the refusal or failure.
    std::string message;
    // After "Created.": the folder the outputs went into (absolute), their names in it in
    // the order they were written (the book tree as "epub/"), and the one of them that a
    // password protects (empty: no password was set). Each is initialised here, so that a
    // result of any other outcome is made of its outcome and message alone.
    std::string folder = {};
    std::vector<std::string> written = {};
    std::string passwordProtected = {};
    // The earlier tree's names still being removed once the outputs are in place; the last
    // copy of the result waits for it to end.
    std::shared_ptr<const EarlierRemoval> earlierRemoval = nullptr;
};

// When the earlier tree's names go: before the create returns, or afterwards, on a thread
// that the result holds (a program says "Created." at once, and lets the result go before
// it ends).
enum class EarlierTreeRemoval { kBeforeReturning, kAfterReturning };

// Runs one create command: the front stages (RunFrontStages: List, Merge, Plan), Render
// and Write. Every call starts from an empty card store; only the last stage
// touches the disk. `waiting` says what the create does while another create of the same
// folder holds it.
CreateResult RunCreateCommand(const CreateRequest& request, const CreateWaiting& waiting = {},
                              EarlierTreeRemoval removal = EarlierTreeRemoval::kBeforeReturning);

// What is told after "Created.", one line each: where the outputs are and what they are
// and, when a password was set, what it protects and what it does not. Nothing for any
// other outcome.
std::vector<std::string> CreatedReport(const CreateResult& result);
