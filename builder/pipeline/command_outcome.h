// How a command that runs the front stages ends, and the exit status zandel-cli gives it:
// one mapping for the create, the export and the programs that show them.
#pragma once

#include "builder/pipeline/create_plan.h"

enum class CreateOutcome {
    kCreated,   // every output was written
    kNotFound,  // the folder holds no quiz file: nothing was written
    kFailed,    // refused, or an output could not be written: `message` says why
};

inline constexpr int kExitCreated = 0;
inline constexpr int kExitNotFound = 1;
inline constexpr int kExitFailed = 2;

// A refusal of the plan: "Not found." for a folder without quiz files, a failure otherwise.
CreateOutcome OutcomeOf(const PlanRefusal& refusal);

// 0 created, 1 not found, 2 failed.
int ExitStatusOf(CreateOutcome outcome);
