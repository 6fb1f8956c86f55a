#include "builder/exchange/deck_cards.h"

#include <algorithm>
#include <cstdio>

#include "builder/common/message_text.h"
#include "builder/exchange/cloze.h"
#include "builder/exchange/deck_field.h"
#include "builder/markup/markup_scan.h"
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
    // A card's text is kept until the quiz file is written: not the capacity of the whole
    // field it was cut from, which for each of 500 Cloze cards of one field adds up.
    field.shrink_to_fit();
    return false;
}

// The longest tag or character reference that a cut steps back over: more than any tag
// that a card text keeps (they have no attributes) and any reference that HTML names. A
// longer one is text to the card, which shows it as typed, and may be cut.
constexpr std::size_t kLongestCardMarkup = 40;

// The length of the longest prefix of the card text `text` of at most `limit` bytes that
// ends at a character boundary outside any tag and character reference, so that a cut
// leaves no "<br" or "&am" that the book and the page would show as text. The text is
// read from a little before the cut on, token by token, each tag or reference looked at
// in at most kLongestCardMarkup bytes: a cut costs the same whatever the text holds.
std::size_t CardCutLength(std::string_view text, std::size_t limit) {
    const std::size_t cut = Utf8PrefixLength(text, limit);
    if (cut == text.size())
        return cut;
    const auto continues = [&](std::size_t at) {
        return at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80;
    };
    std::size_t at = cut > 2 * kLongestCardMarkup ? cut - 2 * kLongestCardMarkup : 0;
    while (continues(at))
        ++at;
    while (at < cut) {
        std::size_t length = 1;
        while (continues(at + length))
            ++length;
        const std::string_view view = text.substr(at, kLongestCardMarkup);
        Tag tag;
        int codePoint = 0;
        std::size_t referenceLength = 0;
        if (view[0] == '<' && TagReader(view).Read(0, tag))
            length = tag.length;
        else if (view[0] == '&' && ReadReference(view, 0, codePoint, referenceLength))
            length = referenceLength;
        if (at + length > cut)
            return at;
        at += length;
    }
    return cut;
}

// Cuts the card text to at most `limit` bytes, at a character outside any tag and
// reference; what was cut off, or nothing.
std::string CutCardText(std::string& text, std::size_t limit) {
    const std::size_t length = CardCutLength(text, limit);
    std::string cut = text.substr(length);
    text.resize(length);
    return cut;
}

// "answer of 300 bytes cut to 252: "…" left out" (a text that the reader cut already, at
// the bytes a field is read up to, says its length there).
std::string CutMessage(std::string_view name, std::size_t bytes, std::size_t kept,
                       std::string_view cut) {
    std::string message = std::string(name) + " of " + std::to_string(bytes) + " bytes cut to " +
                          std::to_string(kept);
    if (!cut.empty())
        message += ": " + QuotedExcerpt(cut) + " left out";
    return message;
}

struct CharactersMade {
    std::size_t tabs = 0;
    std::size_t controls = 0;
    int firstControl = 0;
};

// A card text is one line of text: a tab becomes a space (a tab in a card line reads as
// the split of another program's file), and a control character, which no page or
// book can show, is left out. NUL bytes are the field reader's.
CharactersMade MakeCardCharacters(std::string& text) {
    CharactersMade made;
    std::size_t kept = 0;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\t') {
            ++made.tabs;
            text[kept++] = ' ';
        } else if (byte != 0 && byte < 0x20) {
            if (made.controls++ == 0)
                made.firstControl = byte;
        } else {
            text[kept++] = c;
        }
    }
    text.resize(kept);
    return made;
}

std::string CodePointName(int codePoint) {
    char name[16];
    std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(codePoint));
    return name;
}

}  // namespace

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

DeckCardBuilder::DeckCardBuilder(std::vector<DeckCard>& cards, std::vector<DeckLoss>& losses,
                                 DeckDrops& drops)
    : cards_(cards), losses_(losses), drops_(drops), quizBytes_(kLongestQuizHead) {}

void DeckCardBuilder::Lose(std::size_t line, std::string message) {
    if (!full_)
        losses_.push_back({line, std::move(message)});
}

void DeckCardBuilder::LoseFieldsPastLimit(std::size_t line) {
    Lose(line, "note of more than " + std::to_string(kMaxNoteFields) +
                   " fields: the fields after the " + std::to_string(kMaxNoteFields) +
                   "th are not read");
}

void DeckCardBuilder::LeaveOut(std::size_t line, std::string message) {
    if (full_)
        return;
    losses_.push_back({line, std::move(message)});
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
    drops_.media += converted.media;
    if (!converted.unclosed.empty()) {
        Lose(line, "the " + converted.unclosed + " in the " + std::string(name) +
                       " is never closed: the rest of the " + std::string(name) + " is left out");
    }
    const CharactersMade made = MakeCardCharacters(converted.text);
    if (made.tabs > 0)
        Lose(line, CountOf(made.tabs, "tab", "tabs") + " in the " + std::string(name) +
                       " made a space: a card text is one line without tabs");
    if (made.controls > 0)
        Lose(line, CountOf(made.controls, "control character", "control characters") + " (" +
                       CodePointName(made.firstControl) + (made.controls > 1 ? " and others" : "") +
                       ") left out of the " + std::string(name) + ": no page or book shows them");
    return {std::move(converted.text), wasWhole, converted.media};
}

void DeckCardBuilder::AddNote(std::size_t line, std::string question, std::string answer, bool html,
                              ClozeSyntax cloze) {
    if (full_)
        return;
    const bool questionWhole = CutField(question, kMaxDeckFieldBytes);
    const bool answerWhole = CutField(answer, kMaxDeckFieldBytes);
    const std::vector<int> clozes =
        cloze == ClozeSyntax::kExpanded ? ClozeNumbers(question) : std::vector<int>();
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
    if (Converted extra = Convert(line, answer, "answer", answerWhole, html); !extra.text.empty())
        filled.text += "<br>" + extra.text;
    filled.whole = answerWhole;
    for (const int number : clozes) {
        if (full_)
            return;
        FieldText front = DeckFieldToCardText(ClozeQuestion(question, number), html);
        MakeCardCharacters(front.text);  // reported with the filled-in text
        AddCard(line, {std::move(front.text), questionWhole}, filled);
    }
}

void DeckCardBuilder::AddPlainCard(std::size_t line, std::string question, std::string answer,
                                   bool html) {
    if (full_)
        return;
    const bool questionWhole = CutField(question, kMaxDeckFieldBytes);
    const bool answerWhole = CutField(answer, kMaxDeckFieldBytes);
    const std::size_t media = drops_.media;
    Converted front = Convert(line, question, "question", questionWhole, html);
    Converted back = Convert(line, answer, "answer", answerWhole, html);
    drops_.media = media;  // counted with the note's first card
    AddCard(line, std::move(front), std::move(back));
}

void DeckCardBuilder::AddCard(std::size_t line, Converted question, Converted answer) {
    if (full_)
        return;
    if (question.text.empty() && answer.text.empty()) {
        LeaveOut(line, "card left out: its question and answer are empty");
        return;
    }
    // A card asks its question: Anki makes no card of an empty first field either.
    if (question.text.empty()) {
        LeaveOut(line, question.media > 0 ? "card left out: its question is only an image or a "
                                            "sound, and a quiz file holds text"
                                          : "card left out: its question is empty");
        return;
    }
    if (cards_.size() >= static_cast<std::size_t>(kMaxCards)) {
        Lose(line, "cards left out from here on: a quiz file holds at most " +
                       std::to_string(kMaxCards) + " cards, and the rest of the deck is not read");
        full_ = true;
        return;
    }
    const std::size_t questionBytes = question.text.size();
    const std::size_t answerBytes = answer.text.size();
    const std::string questionCut = CutCardText(question.text, kMaxTextLength);
    const std::string answerCut = CutCardText(answer.text, kMaxTextLength);
    const bool questionWhole = questionCut.empty() && question.whole;
    const bool answerWhole = answerCut.empty() && answer.whole;
    const std::size_t cardBytes = question.text.size() + answer.text.size() + 2;
    if (quizBytes_ + cardBytes > kMaxQuizFileBytes) {
        LeaveOut(line, "card left out: the quiz file would pass " +
                           std::to_string(kMaxQuizFileBytes) +
                           " bytes, more than the viewer reads");
        return;
    }
    if (!questionWhole)
        Lose(line, CutMessage("question", questionBytes, question.text.size(), questionCut));
    if (!answerWhole)
        Lose(line, CutMessage("answer", answerBytes, answer.text.size(), answerCut));
    quizBytes_ += cardBytes;
    cards_.push_back({std::move(question.text), std::move(answer.text), line});
}
