/*
 * Moves cards between plain lists and the fixed arrays of a CardStore, and loads quiz files for
 * comparison. FillCardStore does the writing and CardsInStore the reading; StoreOf and
 * LoadQuizFileAt build on them.
 */
#include "tests/support/cards.h"

#include <cstdio>

void FillCardStore(CardStore& store, const std::vector<Card>& cards) {
    ClearCardStore(store);
    for (const Card& card : cards) {
        StoreCardText(store.questions[store.count], card.question.c_str());
        StoreCardText(store.answers[store.count], card.answer.c_str());
        ++store.count;
    }
}

std::unique_ptr<CardStore> StoreOf(const std::vector<Card>& cards) {
    auto store = std::make_unique<CardStore>();
    FillCardStore(*store, cards);
    return store;
}

std::vector<Card> CardsInStore(const CardStore& store) {
    std::vector<Card> cards;
    for (int i = 0; i < store.count; ++i)
        cards.push_back({store.questions[i], store.answers[i]});
    return cards;
}

LoadedQuizFile LoadQuizFileAt(const std::string& path, bool gateAccepts) {
    LoadedQuizFile loaded;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    // An unopened file keeps the default kReadFailed, with no title, cards or password lines.
    if (file == nullptr)
        return loaded;
    const auto quiz = std::make_unique<QuizReader>();
    loaded.result = LoadQuizFile(
        file,
        [&](const char* passwordLine) {
            loaded.passwordLines.emplace_back(passwordLine);
            return gateAccepts;
        },
        *quiz);
    // Copied whatever the result was, so a test can also see what a refused or failed load left
    // behind.
    loaded.title = quiz->title;
    loaded.cards = CardsInStore(quiz->cards);
    return loaded;
}
