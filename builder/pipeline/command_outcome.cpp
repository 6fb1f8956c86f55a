/*
 * Maps a plan's refusal to an outcome, and an outcome to the process's exit status.
 */
#include "builder/pipeline/command_outcome.h"

CreateOutcome OutcomeOf(const PlanRefusal& refusal) {
    return refusal.kind == PlanRefusal::Kind::kNotFound ? CreateOutcome::kNotFound
                                                        : CreateOutcome::kFailed;
}

int ExitStatusOf(CreateOutcome outcome) {
    switch (outcome) {
        case CreateOutcome::kCreated:
            return kExitCreated;
        case CreateOutcome::kNotFound:
            return kExitNotFound;
        case CreateOutcome::kFailed:
            // Leaves the switch for the final return, which also serves any value outside the
            // enumerators.
            break;
    }
    return kExitFailed;
}
