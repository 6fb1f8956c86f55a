// What the user is told after a create that reached a limit of the tables.
#pragma once

#include <string>

#include "builder/pipeline/source_merge.h"

// "Created.", followed by one sentence naming every limit reached in the merge.
std::string CreatedMessage(const MergeLimits& limits);

// "Not found.", followed by the same sentence when files were left out: a folder whose
// every quiz file was left out is not an empty one.
std::string NotFoundMessage(const MergeLimits& limits);

// That sentence alone, " Limits reached: ...; ....", or nothing when no limit was reached.
std::string LimitsSentence(const MergeLimits& limits);
