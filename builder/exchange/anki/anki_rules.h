// Anki's rules for the cards we give it, the same in its text import and its packages: the
// tag of a card's source file, which cards it leaves out, and the identity of each card.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "builder/exchange/export_card.h"

// Anki's tag for the cards of a source file: the name without ".sqa", each white space
// character of any kind made '_', as Anki splits tags at every one of them.
std::string AnkiTag(std::string_view file);

// Whether Anki leaves the card out: a note whose first field is empty is not imported.
bool AnkiLeavesOut(const ExportCard& card);
inline constexpr std::string_view kAnkiLeftOutNote =
    "card left out: Anki cannot import an empty question";

// The identity of a card in Anki's collection, the same in every export of it, so that a
// re-import updates the note made by the last one instead of adding another. One guid for
// each card, in their order: 16 lower-case hex digits, the first 64 bits of SHA-256 over
// the card's source file name, its question and how many cards before it in that file
// have the same question. The folder's name, the card's line and its answer take no part:
// renaming the folder, moving a card within its file or editing its answer keeps its
// guid, and two cards of one file with the same question get two guids.
std::vector<std::string> CardGuids(const std::vector<ExportCard>& cards);
