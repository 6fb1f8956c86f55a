// The Plan stage: every refusal of a create in one place, and otherwise the plan of its
// outputs. The check reports these same refusals, so the two cannot disagree.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "builder/pipeline/create_request.h"
#include "builder/pipeline/merge_limits.h"
#include "builder/pipeline/source_merge.h"
#include "builder/render/output_plan.h"
#include "core/card_store.h"

// Why a create writes nothing.
struct PlanRefusal {
    enum class Kind {
        kNotFound,          // no quiz file: "Not found."
        kUnknownCodePage,   // nothing can be read or written in the code page in force
        kUnreadableFolder,  // the folder is there but cannot be read
        kRefused,           // what the folder holds cannot become a valid set of outputs
    };
    Kind kind = Kind::kRefused;
    std::string message;  // what the user is told, as one line
    std::string file;     // the folder's entry it is about; empty: the folder itself
    int card = -1;        // the first card that does not fit; -1: no card
};

struct CreatePlan {
    std::optional<PlanRefusal> refusal;  // set: nothing is to be written
    OutputPlan outputs;                  // what to write when there is no refusal
    MergeLimits limits;                  // what the merge could not take, told after "Created."
};

// Who walks the earlier EPUB tree to find what a create could not carry over: the plan,
// for the check and the exports, which refuse what a create refuses; or the write stage
// alone, for a create, since it walks the tree anyway once it holds the folder's lock and
// refuses in the same words. Its thousands of entries are a good part of a repeated
// create's time.
enum class EarlierTreeWalk { kInThePlan, kLeftToTheWriteStage };

// Decides, from what the List and Merge stages made, whether and what a create writes.
// `parts`: the merged files' titles and cards, which the outputs name. Reads the disk (the
// file under the merged quiz file's name, the sources' times) but writes nothing.
CreatePlan PlanOutputs(const CreateRequest& request, const SourceList& sources,
                       const MergeLimits& limits, const CardStore& cards,
                       std::vector<QuizPart> parts = {},
                       EarlierTreeWalk walk = EarlierTreeWalk::kInThePlan);
