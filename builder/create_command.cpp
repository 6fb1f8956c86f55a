/*
 * Chains the stages of a create, each fed by the results before it, and turns the first refusal or
 * failure into the outcome. The cards pass through the global g_cardStore, which the merge fills
 * and the later stages read.
 */
#include "builder/create_command.h"

#include <unistd.h>

#include <climits>

#include "builder/merge_limits_message.h"
#include "builder/output_render.h"
#include "builder/output_set.h"
#include "builder/source_merge.h"
#include "core/card_store.h"

std::string CurrentDirectory() {
    char buffer[PATH_MAX];
    // An empty string stands for a failed getcwd.
    return getcwd(buffer, sizeof buffer) != nullptr ? std::string(buffer) : std::string();
}

CreateResult RunCreateCommand(const CreateRequest& request) {
    CardStore& cards = g_cardStore;
    const SourceList sources = CollectSources(request.startDirectory, request.folderText);
    const MergeLimits limits = MergeSources(sources, cards);
    const CreatePlan plan = PlanOutputs(request, sources, limits, cards);
    if (plan.refusal) {
        const bool notFound = plan.refusal->kind == PlanRefusal::Kind::kNotFound;
        return {notFound ? CreateOutcome::kNotFound : CreateOutcome::kFailed,
                plan.refusal->message};
    }
    OutputSet outputs;
    WriteStatus status = RenderOutputs(cards, plan.outputs, outputs);
    // Writing waits until rendering has succeeded, so a rendering failure returns its own message
    // with no output written.
    if (status.ok)
        status = WriteOutputs(plan.outputs.folder, outputs);
    if (!status.ok)
        return {CreateOutcome::kFailed, std::move(status.message)};
    return {CreateOutcome::kCreated, CreatedMessage(plan.outputs.limits)};
}
