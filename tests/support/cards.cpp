/*
 * Copies test cards into the global card store and back out as a list, with the store's count as
 * the next free row while filling.
 */
#include "tests/support/cards.h"

#include "core/card_store.h"

void FillCardStore(const std::vector<Card>& cards) {
    // Must come first, so that the cards start at row 0.
    ClearCardStore();
    for (const Card& card : cards) {
        StoreCardText(g_cardStore.questions[g_cardStore.count], card.question.c_str());
        StoreCardText(g_cardStore.answers[g_cardStore.count], card.answer.c_str());
        ++g_cardStore.count;
    }
}

std::vector<Card> CardsInStore() {
    std::vector<Card> cards;
    for (int i = 0; i < g_cardStore.count; ++i)
        cards.push_back({g_cardStore.questions[i], g_cardStore.answers[i]});
    return cards;
}
