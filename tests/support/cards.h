// Cards as tests compare them, and the card store filled or read as a list of them.
#pragma once

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "core/card_store.h"
#include "core/quiz_loader.h"

struct Card {
    std::string question;
    std::string answer;
    bool operator==(const Card&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Card& card) {
    return out << '{' << card.question << " | " << card.answer << '}';
}

// Empties `store` and fills it with `cards`.
void FillCardStore(CardStore& store, const std::vector<Card>& cards);
// A store of its own (on the heap, as the programs keep theirs) holding `cards`.
std::unique_ptr<CardStore> StoreOf(const std::vector<Card>& cards);
std::vector<Card> CardsInStore(const CardStore& store);

// A quiz file as the viewer loads it, read into a reader of its own; the gate hears every
// password line and answers `gateAccepts`.
struct LoadedQuizFile {
    LoadResult result = LoadResult::kReadFailed;
    std::string title;
    std::vector<Card> cards;
    std::vector<std::string> passwordLines;
};
LoadedQuizFile LoadQuizFileAt(const std::string& path, bool gateAccepts = true);
