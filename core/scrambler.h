// The byte permutation that hides everything after the header line of a merged quiz
// file. Neither function reads any header field or keeps any state.
#pragma once

#include <cstddef>

void ScrambleText(char* text, std::size_t length);
void UnscrambleText(char* text, std::size_t length);
