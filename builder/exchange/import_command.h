// The import command: another flash-card program's deck turned into one quiz file of ours.
#pragma once

#include <string>
#include <vector>

#include "builder/common/result.h"
#include "builder/exchange/text_deck_reader.h"

// Made: "Imported N cards to FILE." followed by one "DECK:LINE: message" line per loss.
// Refused: why, and that nothing was written (or which files were, before a write failed).
using ImportResult = Result<std::string>;

// Reads the deck file `deckPath` and writes `folder`/<its name without extension>.sqa (a
// package, or a file with a deck column: one quiz file per deck), a question-first UTF-8
// quiz file without a password that carries the import's mark. Refused, with nothing
// written, when such a file exists (with `options.replace`: when it exists and is no
// earlier import of the same deck), when no card of the deck can be taken, when the deck
// is none of the formats read, or when the quiz file would take the name of the folder's
// merged quiz file (a relative `folder` is taken from `startDirectory`, as a create takes
// it).
struct ImportOptions {
    // Replace the quiz files that an earlier import of the same deck wrote (told by the
    // mark in their header line: builder/exchange/earlier_import.h), and no other file.
    bool replace = false;
    // Read the deck as Quizlet's export (also when its name ends in ".quizlet.txt").
    bool quizlet = false;
    QuizletSeparators quizletSeparators;
};

ImportResult RunImportCommand(const std::string& startDirectory, const std::string& deckPath,
                              const std::string& folder, const ImportOptions& options = {});

// The text of a question-first UTF-8 quiz file without a password, with the import's mark
// in its header line (ImportedQuizHeader). The title is made one line of valid UTF-8 that
// fits the header line.
std::string QuizTextOfDeck(std::string_view title, const std::vector<DeckCard>& cards);
