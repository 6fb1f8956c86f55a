// The quiz files that an import wrote, told apart from every other quiz file, so that a
// later import of the same deck may replace them and no other file: the import writes
// kImportMark in the header line's separator byte, which readers never look at, and the
// deck's title after it. A file counts as an earlier import of a deck only with both.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "builder/common/result.h"
#include "builder/exchange/deck_cards.h"

inline constexpr char kImportMark = '+';

// The header line (without its line end) of a quiz file that an import writes: the
// question-first UTF-8 marks, kImportMark and `title`, which the caller has made one line.
std::string ImportedQuizHeader(std::string_view title);

// The cards of the quiz file at `path`, when it is a regular file that an import of a deck
// titled `title` wrote; else why it is none.
Result<std::vector<DeckCard>> EarlierImport(const std::string& path, std::string_view title);

struct CardChanges {
    std::size_t added = 0;
    std::size_t changed = 0;  // the same question, another answer
    std::size_t removed = 0;
};

// What the new cards change in the earlier ones: cards are matched by question (the n-th
// card of a question with the n-th of the same question), as a note is by its first field.
CardChanges CompareCards(const std::vector<DeckCard>& earlier, const std::vector<DeckCard>& now);
