/*
 * Carries one create request through its stages and words the result. The front stages work on the
 * card store and give a plan, RenderOutputs makes the outputs from both, and WriteOutputs takes
 * them to the plan's folder; a refusal or failure at one stage ends the run before the next.
 * CreatedReport needs only the finished result.
 */
#include "builder/create_command.h"

#include <memory>

#include "builder/common/message_text.h"
#include "builder/pipeline/front_stages.h"
#include "builder/pipeline/merge_limits_message.h"
#include "builder/render/merged_quiz.h"
#include "builder/render/output_render.h"
#include "builder/write/output_set.h"
#include "builder/write/output_writer.h"
#include "core/card_store.h"

namespace {

// "a", "a and b", "a, b and c".
std::string Listed(const std::vector<std::string>& names) {
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0)
            text += i + 1 == names.size() ? " and " : ", ";
        text += ShownName(names[i]);
    }
    return text;
}

}  // namespace

CreateResult RunCreateCommand(const CreateRequest& request, const CreateWaiting& waiting,
                              EarlierTreeRemoval removal) {
    const auto store = std::make_unique<CardStore>();
    CardStore& cards = *store;
    const CreatePlan plan =
        RunFrontStages(request, cards, nullptr, EarlierTreeWalk::kLeftToTheWriteStage).plan;
    if (plan.refusal)
        return {OutcomeOf(*plan.refusal), plan.refusal->message};
    OutputSet outputs;
    // Stays null unless the caller asked for the removal after returning; only then does
    // WriteOutputs get its address to fill.
    std::shared_ptr<const EarlierRemoval> earlierRemoval;
    // Writing starts only after rendering has succeeded as a whole, so a render failure leaves the
    // folder untouched.
    Result<> status = RenderOutputs(cards, plan.outputs, outputs);
    if (status.made())
        status = WriteOutputs(
            plan.outputs.folder, outputs, RealSystemCalls(), waiting,
            removal == EarlierTreeRemoval::kAfterReturning ? &earlierRemoval : nullptr);
    if (!status.made())
        return {CreateOutcome::kFailed, status.reason()};
    CreateResult created{CreateOutcome::kCreated, CreatedMessage(plan.limits), plan.outputs.folder};
    // A non-empty password line marks the merged quiz as protected. CreatedReport compares this
    // name with those in written, so the two must be spelt alike, or the quiz would be reported as
    // being in clear.
    if (!plan.outputs.passwordLine.empty())
        created.passwordProtected = MergedQuizFileName(plan.outputs.outputName);
    for (const OutputFile& file : outputs.files)
        created.written.push_back(file.name);
    // The tree is listed once, as a folder with a slash, and not file by file.
    if (!outputs.tree.empty())
        created.written.push_back(std::string(kTreeFolder) + '/');
    created.earlierRemoval = std::move(earlierRemoval);
    return created;
}

std::vector<std::string> CreatedReport(const CreateResult& result) {
    if (result.outcome != CreateOutcome::kCreated || result.written.empty())
        return {};
    std::vector<std::string> lines{"Written to " + ShownName(result.folder) + ": " +
                                   Listed(result.written) + "."};
    if (!result.passwordProtected.empty()) {
        std::vector<std::string> inClear;
        for (const std::string& name : result.written) {
            if (name != result.passwordProtected)
                inClear.push_back(name);
        }
        lines.push_back("The password protects only " + ShownName(result.passwordProtected) + ": " +
                        Listed(inClear) + " hold every card in clear.");
    }
    return lines;
}
