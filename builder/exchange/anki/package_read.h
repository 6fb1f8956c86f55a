// What an Anki package's collection is read into: one deck per deck of the collection, as
// a quiz file has no decks, and what the import drops for them all.
#pragma once

#include <string>
#include <vector>

#include "builder/common/result.h"
#include "builder/exchange/deck_cards.h"

struct PackageDeck {
    std::string name;  // as the collection names it, "::" between nested decks
    std::vector<DeckCard> cards;
    std::vector<DeckLoss> losses;  // by note number: the note's place in the package
};

struct PackageContents {
    std::vector<PackageDeck> decks;  // in the order of their names
    DeckDrops drops;
};

// The package's decks, or why it was not read.
using PackageRead = Result<PackageContents>;

inline PackageRead PackageRefusal(std::string reason) {
    return PackageRead::Refused(std::move(reason));
}
