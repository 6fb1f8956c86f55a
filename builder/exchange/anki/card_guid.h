// The identity of a card in another program's collection, the same in every export of
// it, so that a re-import updates the note made by the last one instead of adding another.
#pragma once

#include <string>
#include <vector>

#include "builder/exchange/text_deck_writer.h"

// One guid for each card, in their order: 16 lower-case hex digits, the first 64 bits of
// SHA-256 over the card's source file name, its question and how many cards before it in
// that file have the same question. The folder's name, the card's line and its answer
// take no part: renaming the folder, moving a card within its file or editing its answer
// keeps its guid, and two cards of one file with the same question get two guids.
std::vector<std::string> CardGuids(const std::vector<ExportCard>& cards);
