// The cards of one quiz or one merge: a question table, an answer table and the count of
// complete cards. Card i is the pair of slots i. 3 MB: its owner keeps it on the heap.
#pragma once

#include "core/quiz_limits.h"

struct CardStore {
    char questions[kMaxCards][kTextBytes];
    char answers[kMaxCards][kTextBytes];
    int count;
};

// Copies a UTF-8 text into a slot of kTextBytes. A longer text is cut at a character
// boundary; returns false when it had to be cut.
bool StoreCardText(char* slot, const char* text);

// Empties a store (a new create command starts from nothing).
void ClearCardStore(CardStore& cards);
