#include "builder/create_command.h"

#include <memory>

#include "builder/pipeline/front_stages.h"
#include "builder/pipeline/merge_limits_message.h"
#include "builder/render/output_render.h"
#include "builder/write/output_set.h"
#include "builder/write/output_writer.h"
#include "core/card_store.h"

CreateResult RunCreateCommand(const CreateRequest& request, const CreateWaiting& waiting,
                              EarlierTreeRemoval removal) {
    const auto store = std::make_unique<CardStore>();
    CardStore& cards = *store;
    const CreatePlan plan =
        RunFrontStages(request, cards, nullptr, EarlierTreeWalk::kLeftToTheWriteStage).plan;
    if (plan.refusal)
        return {OutcomeOf(*plan.refusal), plan.refusal->message};
    OutputSet outputs;
    std::shared_ptr<const EarlierRemoval> earlierRemoval;
    WriteStatus status = RenderOutputs(cards, plan.outputs, outputs);
    if (status.ok)
        status = WriteOutputs(
            plan.outputs.folder, outputs, RealSystemCalls(), waiting,
            removal == EarlierTreeRemoval::kAfterReturning ? &earlierRemoval : nullptr);
    if (!status.ok)
        return {CreateOutcome::kFailed, std::move(status.message)};
    return {CreateOutcome::kCreated, CreatedMessage(plan.limits), std::move(earlierRemoval)};
}
