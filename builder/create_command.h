// The create command: everything the builder's "create" produces, without a window.
#pragma once

#include <string>

#include "builder/pipeline/command_outcome.h"
#include "builder/pipeline/create_request.h"
#include "builder/write/create_lock.h"

struct CreateResult {
    CreateOutcome outcome = CreateOutcome::kCreated;
    // What the user is told: "Created." (followed by one sentence when a limit was
    // reached), "Not found." (the same), or the refusal or failure.
    std::string message;
};

// Runs one create command: the front stages (RunFrontStages: List, Merge, Plan), Render
// and Write. Every call starts from an empty card store; only the last stage
// touches the disk. `waiting` says what the create does while another create of the same
// folder holds it.
CreateResult RunCreateCommand(const CreateRequest& request, const CreateWaiting& waiting = {});
