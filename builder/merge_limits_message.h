// What the user is told after a create that reached a limit of the tables.
#pragma once

#include <string>

#include "builder/source_merge.h"

// "Created.", followed by one sentence naming every limit reached in the merge.
std::string CreatedMessage(const MergeLimits& limits);

// That sentence alone, with a space before it; empty when no limit was reached.
std::string LimitsSentence(const MergeLimits& limits);
