#include "builder/pipeline/front_stages.h"

#include "builder/pipeline/source_merge.h"

FrontStages RunFrontStages(const CreateRequest& request, CardStore& cards, MergeObserver* observer,
                           EarlierTreeWalk walk) {
    FrontStages front;
    front.sources = CollectSources(request.startDirectory, request.folderText, observer);
    const MergeLimits limits = MergeSources(front.sources, cards, observer);
    front.plan = PlanOutputs(request, front.sources, limits, cards, walk);
    return front;
}
