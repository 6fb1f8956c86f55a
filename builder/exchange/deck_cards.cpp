/*
 * Turns notes into cards that keep within a quiz file's limits. AddNote and AddPlainCard cut the
 * raw fields, Convert makes card text of them, and AddCard alone appends to the list, after
 * checking for emptiness, the number of cards and the size of the file. What is lost on the way
 * goes to the list of losses through Lose and LeaveOut. Once `full_` is set, neither cards nor
 * losses are added, so the line that tells why the reading stopped stays the last.
 */
#include "builder/exchange/deck_cards.h"

#include "builder/exchange/cloze.h"
#include "builder/exchange/deck_field.h"
#include "core/quiz_limits.h"
#include "core/text_convert.h"
#include "core/utf8_validation.h"

namespace {

// "QAU ", a title of the most bytes a header line holds, and the empty password line.
constexpr std::size_t kLongestQuizHead = kMaxLineBytes + 2;

// A field cut to `limit` bytes at a character boundary; false when it had to be cut.
bool CutField(std::string& field, std::size_t limit) {
    const std::size_t length = Utf8PrefixLength(field, limit);
    if (length == field.size())
        return true;
    field.resize(length);
    return false;
}

}  // namespace

// Kinds are matched by their text: {"A", 2} with {"A", 3} and {"B", 1} added becomes {"A", 5},
// {"B", 1}. A new kind goes to the end, so kinds keep the order in which they were first met.
void DeckDrops::Add(const DeckDrops& other) {
    notesWithTags += other.notesWithTags;
    media += other.media;
    notesWithMoreFields += other.notesWithMoreFields;
    reverseCards += other.reverseCards;
    for (const auto& [kind, notes] : other.skippedKinds) {
        bool found = false;
        for (auto& [known, count] : skippedKinds) {
            if (known == kind) {
                count += notes;
                found = true;
            }
        }
        if (!found)
            skippedKinds.emplace_back(kind, notes);
    }
}

// The three references are kept, so what they refer to must outlive the builder. The size starts
// from the longest possible head, not from cards already in the list, so a builder belongs to one
// quiz file from its first card on.
DeckCardBuilder::DeckCardBuilder(std::vector<DeckCard>& cards, std::vector<DeckLoss>& losses,
                                 DeckDrops& drops)
    : cards_(cards), losses_(losses), drops_(drops), quizBytes_(kLongestQuizHead) {}

void DeckCardBuilder::Lose(std::size_t line, std::string message) {
    if (!full_)
        losses_.push_back({line, std::move(message)});
}

void DeckCardBuilder::LeaveOut(std::size_t line, std::string message) {
    if (full_)
        return;
    losses_.push_back({line, std::move(message)});
    // The card that reaches the limit still gets its own line, then the closing line follows. That
    // one is pushed before `full_` is set.
    if (++leftOut_ == kMaxCardsLeftOut) {
        losses_.push_back({line, "the reading stops here: " + std::to_string(kMaxCardsLeftOut) +
                                     " cards were left out up to this line, and the rest of the "
                                     "deck is not read"});
        full_ = true;
    }
}

DeckCardBuilder::Converted DeckCardBuilder::Convert(std::size_t line, std::string_view field,
                                                    std::string_view name, bool wasWhole,
                                                    bool html) {
    FieldText converted = DeckFieldToCardText(field, html);
    // Each call adds to the media count and may report unclosed markup, so a field should pass
    // through here once per note.
    drops_.media += converted.media;
    if (!converted.unclosed.empty()) {
        Lose(line, "the " + converted.unclosed + " in the " + std::string(name) +
                       " is never closed: the rest of the " + std::string(name) + " is left out");
    }
    return {std::move(converted.text), wasWhole};
}

void DeckCardBuilder::AddNote(std::size_t line, std::string question, std::string answer,
                              bool html) {
    if (full_)
        return;
    // Cut while still raw, before deletions are looked for and markup is read. Whether each field
    // was whole is remembered, so that AddCard can report the cut.
    const bool questionWhole = CutField(question, kMaxDeckFieldBytes);
    const bool answerWhole = CutField(answer, kMaxDeckFieldBytes);
    const std::vector<int> clozes = ClozeNumbers(question);
    // Only the first kMaxDeckFieldBytes of a field are kept by the readers, so the cards of
    // deletions after them are never seen: the user is told they may be missing.
    if (!questionWhole && !clozes.empty()) {
        Lose(line, "question longer than " + std::to_string(kMaxDeckFieldBytes) +
                       " bytes: it is read up to there, and cloze deletions after that make no "
                       "card");
    }
    if (clozes.empty()) {
        Converted front = Convert(line, question, "question", questionWhole, html);
        Converted back = Convert(line, answer, "answer", answerWhole, html);
        AddCard(line, std::move(front), std::move(back));
        return;
    }
    // The second field of a cloze note is extra text for the back of its cards.
    Converted filled = Convert(line, ClozeAnswer(question), "question", questionWhole, html);
    // The extra text is converted by itself and joined afterwards, so markup left open in the
    // question cannot swallow it. Without extra text no break is added.
    if (Converted extra = Convert(line, answer, "answer", answerWhole, html); !extra.text.empty())
        filled.text += "<br>" + extra.text;
    filled.whole = answerWhole;
    // "{{c1::Paris}} is in {{c2::France}}" gives two cards, "[…] is in France" and "Paris is in
    // […]", both with the answer "Paris is in France". Deletions that share a number are hidden
    // together on one card.
    for (const int number : clozes) {
        if (full_)
            return;
        // Converted directly and not through Convert, which has already counted this field's media
        // and reported its unclosed markup for the filled-in text; otherwise both would be
        // repeated for each number.
        FieldText front = DeckFieldToCardText(ClozeQuestion(question, number), html);
        AddCard(line, {std::move(front.text), questionWhole}, filled);
    }
}

void DeckCardBuilder::AddPlainCard(std::size_t line, std::string question, std::string answer,
                                   bool html) {
    if (full_)
        return;
    const bool questionWhole = CutField(question, kMaxDeckFieldBytes);
    const bool answerWhole = CutField(answer, kMaxDeckFieldBytes);
    // Convert adds to this count, so it is saved here and put back after the two calls.
    const std::size_t media = drops_.media;
    Converted front = Convert(line, question, "question", questionWhole, html);
    Converted back = Convert(line, answer, "answer", answerWhole, html);
    drops_.media = media;  // counted with the note's first card
    AddCard(line, std::move(front), std::move(back));
}

void DeckCardBuilder::AddCard(std::size_t line, Converted question, Converted answer) {
    if (full_)
        return;
    // Tested before the card limit, so that an empty card after the last one that fits is listed
    // as empty and does not end the reading.
    if (question.text.empty() && answer.text.empty()) {
        LeaveOut(line, "card left out: its question and answer are empty");
        return;
    }
    // Reached only by a card with text beyond the limit, so a deck of exactly kMaxCards cards ends
    // without this line. Lose has to come before `full_` is set, as it is silent afterwards.
    if (cards_.size() >= static_cast<std::size_t>(kMaxCards)) {
        Lose(line, "cards left out from here on: a quiz file holds at most " +
                       std::to_string(kMaxCards) + " cards, and the rest of the deck is not read");
        full_ = true;
        return;
    }
    // Taken before the cut, because the messages below state the length the text had.
    const std::size_t questionBytes = question.text.size();
    const std::size_t answerBytes = answer.text.size();
    // CutField stands first because it also shortens the text: with the operands swapped, a field
    // already cut once would skip it and could stay too long.
    const bool questionWhole = CutField(question.text, kMaxTextLength) && question.whole;
    const bool answerWhole = CutField(answer.text, kMaxTextLength) && answer.whole;
    const std::size_t cardBytes = question.text.size() + answer.text.size() + 2;
    // This does not set `full_`: a shorter card later in the deck may still fit. The card left out
    // adds nothing to the running size.
    if (quizBytes_ + cardBytes > kMaxQuizFileBytes) {
        LeaveOut(line, "card left out: the quiz file would pass " +
                           std::to_string(kMaxQuizFileBytes) +
                           " bytes, more than the viewer reads");
        return;
    }
    // Cuts are reported only now that the card is accepted, so a card left out for its size gets
    // one line and no more.
    if (!questionWhole)
        Lose(line, "question of " + std::to_string(questionBytes) + " bytes cut to " +
                       std::to_string(kMaxTextLength));
    if (!answerWhole)
        Lose(line, "answer of " + std::to_string(answerBytes) + " bytes cut to " +
                       std::to_string(kMaxTextLength));
    // A question of 10 bytes and an answer of 20 add 32 here, measured after the cuts.
    quizBytes_ += cardBytes;
    cards_.push_back({std::move(question.text), std::move(answer.text), line});
}
