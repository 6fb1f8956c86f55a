// The cards of a folder as the text files that other flash-card programs import.
#pragma once

#include <string_view>
#include <vector>

#include "builder/exchange/export_card.h"

// Anki's plain-text import (2.1.54 and later), with its header lines: the deck named
// `deckName`, each card's guid (CardGuids) and the tag of its source file (AnkiTag).
ExportText AnkiTextDeck(std::string_view deckName, const std::vector<ExportCard>& cards);

// Mnemosyne's tab-separated import.
ExportText MnemosyneTextDeck(const std::vector<ExportCard>& cards);

// Quizlet's import: term, tab, definition, without markup.
ExportText QuizletTextDeck(const std::vector<ExportCard>& cards);
