// Cloze deletions, {{c1::text}} or {{c1::text::hint}}, as the cards they stand for: one card
// per number, whose question hides that number's deletions and whose answer fills them in.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The numbers of the deletions in `text`, ascending, each once; empty for a text without any.
std::vector<int> ClozeNumbers(std::string_view text);

// `text` with each deletion of `number` as "[…]", or as "[hint]" when it has a hint, and
// every other deletion filled in.
std::string ClozeQuestion(std::string_view text, int number);

// `text` with every deletion filled in.
std::string ClozeAnswer(std::string_view text);
