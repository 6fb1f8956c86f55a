// The create command: everything the builder's "create" produces, without a window.
#pragma once

#include <string>

#include "builder/pipeline/create_plan.h"

enum class CreateOutcome {
    kCreated,   // every output was written
    kNotFound,  // the folder holds no quiz file: nothing was written
    kFailed,    // refused, or an output could not be written: `message` says why
};

struct CreateResult {
    CreateOutcome outcome = CreateOutcome::kCreated;
    // What the user is told: "Created." (followed by one sentence when a limit was
    // reached), "Not found." (the same), or the refusal or failure.
    std::string message;
};

// Runs one create command: List (CollectSources), Merge (MergeSources), Plan (PlanOutputs),
// Render and Write. Every call starts from an empty card store; only the last stage
// touches the disk.
CreateResult RunCreateCommand(const CreateRequest& request);
