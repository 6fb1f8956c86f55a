// The Merge stage: the cards of the listed quiz files, into a card store.
#pragma once

#include <string>
#include <vector>

#include "builder/pipeline/merge_limits.h"
#include "builder/pipeline/merge_observer.h"
#include "builder/pipeline/source_list.h"
#include "builder/render/quiz_parts.h"
#include "core/card_store.h"

// Appends the cards of one listed entry to `cards`, reading it into `buffer`, and its title
// and cards to `parts` when given. Scrambled quiz files, and entries that are not regular
// files, are skipped.
void MergeSource(const std::string& path, QuizFileBuffer& buffer, CardStore& cards,
                 MergeLimits& limits, MergeObserver* observer = nullptr,
                 std::vector<QuizPart>* parts = nullptr);

// The Merge stage: empties `cards` and merges every listed file in listing order, each read
// in turn into one file buffer of its own. Returns
// the limits reached, the listing's included. Nothing is read while the code page in force
// is unknown: every legacy text would come out empty, and the plan refuses the folder.
MergeLimits MergeSources(const SourceList& sources, CardStore& cards,
                         MergeObserver* observer = nullptr, std::vector<QuizPart>* parts = nullptr);
