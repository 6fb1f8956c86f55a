// Reading the decks of other flash-card programs: Anki's notes in plain text (with or
// without its header lines), Mnemosyne's tab-separated cards and Quizlet's export. What
// comes out is cards that a quiz file holds, and every loss on the way, by line.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "builder/common/result.h"
#include "builder/exchange/deck_cards.h"

struct TextDeck {
    std::string deckName;  // empty when the file names no deck
    std::vector<DeckCard> cards;
    std::vector<DeckLoss> losses;  // in line order
    DeckDrops drops;
    // A deck column that names several decks: the first is the one above, the others
    // follow here in the order that they first appear.
    std::vector<ImportedDeck> furtherDecks;
};

// What Quizlet's export puts between a term and its definition, and between rows. The
// user picks them when exporting: a tab or a comma (or any text), a new line or a
// semicolon (or any text).
struct QuizletSeparators {
    std::string term = "\t";
    std::string row = "\n";
};

// The deck, or why the bytes are none of the formats.
using DeckRead = Result<TextDeck>;

// The cards of a deck file's bytes. The cards stop where a quiz file would pass its card
// limit or its size limit (with the longest title line); the reading stops at the card
// limit. Time in proportion to the bytes, whatever they hold.
DeckRead ReadDeck(std::string_view bytes);

// The separators as named on the command line: "tab", "comma", "semicolon", "newline", or
// the text itself; an empty name leaves Quizlet's default.
QuizletSeparators QuizletSeparatorsNamed(std::string_view term, std::string_view row);

// The cards of Quizlet's export: rows of a term, the separator and a definition, each text
// as typed (Quizlet holds no markup: "<b>" is those three characters). A row's line is the
// line of the file where it starts.
DeckRead ReadQuizletDeck(std::string_view bytes, const QuizletSeparators& separators);
