// Finds the cards whose question an earlier card of the store has already.
#pragma once

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "core/card_store.h"

// The hash of a question, taken while its text is at hand; 0 for an empty question.
std::uint64_t HashQuestion(std::string_view question);

// Each card of `cards` whose question an earlier card has already, as (card, earlier card).
// `hashes[i]` is the HashQuestion of card i; empty questions are never counted as repeated.
std::vector<std::pair<int, int>> RepeatedQuestions(const CardStore& cards,
                                                   const std::vector<std::uint64_t>& hashes);
