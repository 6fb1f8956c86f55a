/*
 * The order is fixed by the data: the merge reads the sources that the listing found, and the plan
 * takes over the parts and limits that the merge produced.
 */
#include "builder/pipeline/front_stages.h"

#include "builder/pipeline/source_merge.h"

FrontStages RunFrontStages(const CreateRequest& request, CardStore& cards, MergeObserver* observer,
                           EarlierTreeWalk walk) {
    FrontStages front;
    front.sources = CollectSources(request.startDirectory, request.folderText, observer);
    std::vector<QuizPart> parts;
    const MergeLimits limits = MergeSources(front.sources, cards, observer, &parts);
    front.plan = PlanOutputs(request, front.sources, limits, cards, std::move(parts), walk);
    return front;
}
