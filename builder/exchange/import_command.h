// The import command: another flash-card program's deck turned into one quiz file of ours.
#pragma once

#include <string>
#include <vector>

#include "builder/common/result.h"
#include "builder/exchange/text_deck_reader.h"

// Made: "Imported N cards to FILE." followed by one "DECK:LINE: message" line per loss.
// Refused: why, and that nothing was written (or which files were, before a write failed).
using ImportResult = Result<std::string>;

// Reads the deck file `deckPath` and writes `folder`/<its name without extension>.sqa, a
// question-first UTF-8 quiz file without a password. Refused, with nothing written, when
// that file exists, when the deck is none of the formats read, or when the quiz file would
// take the name of the folder's merged quiz file (a relative `folder` is taken from
// `startDirectory`, as a create takes it).
ImportResult RunImportCommand(const std::string& startDirectory, const std::string& deckPath,
                              const std::string& folder);

// The text of a question-first UTF-8 quiz file without a password. The title is made one
// line of valid UTF-8 that fits the header line.
std::string QuizTextOfDeck(std::string_view title, const std::vector<DeckCard>& cards);
