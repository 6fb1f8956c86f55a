// The front of every command: List, Merge and Plan, run once for a create, a check and an
// export alike, so that what one of them refuses the others refuse too.
#pragma once

#include "builder/pipeline/create_plan.h"
#include "builder/pipeline/create_request.h"
#include "builder/pipeline/merge_observer.h"
#include "builder/pipeline/source_list.h"
#include "core/card_store.h"

struct FrontStages {
    SourceList sources;  // what List found: the check tells a missing folder by it
    CreatePlan plan;     // a refusal, or the outputs and the limits the merge reached
};

// Lists the folder of `request` (CollectSources), merges its quiz files into `cards`
// (MergeSources, which empties it first) and plans the outputs (PlanOutputs), telling
// `observer` of everything the List and Merge stages meet. Reads the disk, writes nothing.
// `walk`: who walks the earlier tree (PlanOutputs).
FrontStages RunFrontStages(const CreateRequest& request, CardStore& cards,
                           MergeObserver* observer = nullptr,
                           EarlierTreeWalk walk = EarlierTreeWalk::kInThePlan);
