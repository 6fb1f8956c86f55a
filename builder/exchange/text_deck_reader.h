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
};

// The deck, or why the bytes are none of the formats.
using DeckRead = Result<TextDeck>;

// The cards of a deck file's bytes. The cards stop where a quiz file would pass its card
// limit or its size limit (with the longest title line); the reading stops at the card
// limit. Time in proportion to the bytes, whatever they hold.
DeckRead ReadDeck(std::string_view bytes);
