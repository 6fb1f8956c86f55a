/*
 * Lays out the merged quiz in memory as a header line, a password line and two lines for each
 * card, then scrambles it in place. The length functions count that same layout without building
 * it, so a change to what MergedQuizBytes writes must be made in MergedTextLength too.
 * MergedQuizBytes itself does not check the size limit; CardsThatFitMergedQuiz is what measures
 * against it.
 */
#include "builder/render/merged_quiz.h"

#include <algorithm>

#include "builder/render/card_texts.h"
#include "core/quiz_file_name.h"
#include "core/quiz_limits.h"
#include "core/scrambler.h"

namespace {

constexpr std::string_view kHeaderStart = "QA* ";

// The card's two lines, each with its line feed.
std::size_t CardBytes(const CardStore& store, int card) {
    return SlotText(store.questions[card]).size() + SlotText(store.answers[card]).size() + 2;
}

// Keeps the loops over the cards between 0 and kMaxCards, whatever count the store holds.
int StoredCards(const CardStore& store) {
    return std::clamp(store.count, 0, kMaxCards);
}

void AppendLine(std::string& text, std::string_view line) {
    text += line;
    text += '\n';
}

}  // namespace

std::string MergedQuizFileName(std::string_view outputName) {
    std::string name = "e_";
    name += outputName;
    name += kQuizFileExtension;
    return name;
}

std::size_t MergedTextLength(const CardStore& store, std::string_view outputName,
                             std::string_view passwordLine, int cards) {
    // An empty password still costs its line feed: the name "deck" without a password gives 4 + 4
    // + 1 + 0 + 1 = 10 bytes.
    std::size_t length = kHeaderStart.size() + outputName.size() + 1 + passwordLine.size() + 1;
    for (int card = 0; card < std::min(cards, kMaxCards); ++card)
        length += CardBytes(store, card);
    return length;
}

int CardsThatFitMergedQuiz(const CardStore& store, std::string_view outputName,
                           std::string_view passwordLine) {
    std::size_t length = MergedTextLength(store, outputName, passwordLine, 0);
    int cards = 0;
    // Stops at the first card that would pass the limit, even if a later, shorter one would fit,
    // as the result counts cards from the start. A file of exactly kMaxQuizFileBytes still fits.
    while (cards < StoredCards(store) && length + CardBytes(store, cards) <= kMaxQuizFileBytes)
        length += CardBytes(store, cards++);
    return cards;
}

std::string MergedQuizBytes(const CardStore& store, std::string_view outputName,
                            std::string_view passwordLine) {
    std::string text;
    text.reserve(MergedTextLength(store, outputName, passwordLine, StoredCards(store)));
    text += kHeaderStart;
    AppendLine(text, outputName);
    AppendLine(text, passwordLine);
    for (int card = 0; card < StoredCards(store); ++card) {
        AppendLine(text, SlotText(store.questions[card]));
        AppendLine(text, SlotText(store.answers[card]));
    }
    // Comes last, once every line is in the text.
    ScrambleText(text.data(), text.size());
    return text;
}
