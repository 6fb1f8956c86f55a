// Reading the decks of other flash-card programs: Anki's notes in plain text (with or
// without its header lines), Mnemosyne's tab-separated cards and Quizlet's export. What
// comes out is cards that a quiz file holds, and every loss on the way, by line.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

struct DeckCard {
    std::string question;  // UTF-8, one line, at most kMaxTextLength bytes
    std::string answer;
    std::size_t line = 0;  // 1-based line of the file where its note starts
};

struct DeckLoss {
    std::size_t line = 0;
    std::string message;
};

struct DeckRead {
    bool recognised = false;
    std::string refusal;   // when not recognised: why the bytes are none of the formats
    std::string deckName;  // empty when the file names no deck
    std::vector<DeckCard> cards;
    std::vector<DeckLoss> losses;  // in line order
};

// Bytes that a field is read up to; the rest of a longer field is cut before its markup is
// read, so that no field costs more than this much work.
inline constexpr std::size_t kMaxDeckFieldBytes = 16384;

// The cards of a deck file's bytes. The cards stop where a quiz file would pass its card
// limit or its size limit (with the longest title line).
DeckRead ReadDeck(std::string_view bytes);
