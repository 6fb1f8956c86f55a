// A card's texts as the book shows them, which is what every other program gets.
#pragma once

#include <string>
#include <utility>

#include "builder/exchange/export_card.h"

// The card's texts as the book shows them (CardXhtml), with a note in `out` when that
// replaced a character that no page holds (a control character, a byte that is not UTF-8)
// by U+FFFD.
std::pair<std::string, std::string> ShownCardTexts(ExportText& out, const ExportCard& card);
