// Cards as tests compare them, and the card store filled or read as a list of them.
#pragma once

#include <ostream>
#include <string>
#include <vector>

struct Card {
    std::string question;
    std::string answer;
    bool operator==(const Card&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Card& card) {
    return out << '{' << card.question << " | " << card.answer << '}';
}

// Empties the store and fills it with `cards`.
void FillCardStore(const std::vector<Card>& cards);
std::vector<Card> CardsInStore();
