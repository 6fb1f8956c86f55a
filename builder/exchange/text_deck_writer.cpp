#include "builder/exchange/text_deck_writer.h"

#include <string>

#include "builder/exchange/anki/anki_rules.h"
#include "builder/exchange/deck_field.h"
#include "builder/exchange/unicode_space.h"
#include "builder/markup/card_markup.h"

namespace {

void Note(ExportText& out, const ExportCard& card, std::string message) {
    out.notes.push_back({card.file, card.line, std::move(message)});
}

// The text with each tab made a space; true when there was one.
bool TabsToSpaces(std::string& text) {
    bool changed = false;
    for (char& c : text) {
        if (c == '\t' || c == '\n' || c == '\r') {
            c = ' ';
            changed = true;
        }
    }
    return changed;
}

// One card of a format without quoting: first text, tab, second text.
void AppendCardLine(ExportText& out, std::string_view first, std::string_view second) {
    out.text += first;
    out.text += '\t';
    out.text += second;
    out.text += '\n';
    ++out.cards;
}

// A field of Anki's CSV: quoted when it holds the separator, a quote or a line break, or
// starts with '#' (a comment line to the reader).
std::string AnkiField(std::string_view text) {
    if (text.find_first_of("\t\"\r\n") == std::string_view::npos && !text.starts_with('#'))
        return std::string(text);
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    quoted += '"';
    return quoted;
}

// Anki reads a header value as a deck id when Rust's i64 parser takes it (an optional
// sign, then digits): "#deck:2024" would name a deck id that no collection has, and "#deck:1"
// the Default deck. A space after such a name keeps it a name, and Anki's deck names
// drop the space again, so the deck is the one named by the digits. Control characters,
// which Anki leaves out of deck names, would end the header line: they are left out here.
std::string AnkiDeckHeaderName(std::string_view deckName) {
    std::string name;
    for (const char c : deckName) {
        if (static_cast<unsigned char>(c) >= 0x20 && c != '\x7F')
            name += c;
    }
    const std::string_view digits =
        std::string_view(name).substr(name.starts_with('+') || name.starts_with('-') ? 1 : 0);
    if (!digits.empty() && digits.find_first_not_of("0123456789") == std::string_view::npos)
        name += ' ';
    return name;
}

std::string_view WithoutTrailingSpace(std::string_view text) {
    while (const std::size_t length = TrailingSpaceLength(text))
        text.remove_suffix(length);
    return text;
}

}  // namespace

// Columns map to fields by position (no #columns line: every label is empty), so a
// translated or other note type still gets the answer in its second field; the deck is a
// header, which creates a deck of that name; a guid that Anki already has updates its note
// whatever duplicate setting the user chose last.
ExportText AnkiTextDeck(std::string_view deckName, const std::vector<ExportCard>& cards) {
    ExportText out;
    out.text = "#separator:tab\n#html:true\n#deck:" + AnkiDeckHeaderName(deckName) +
               "\n#if matches:update current\n#guid column:3\n#tags column:4\n";
    const std::vector<std::string> guids = CardGuids(cards);
    for (std::size_t i = 0; i < cards.size(); ++i) {
        const ExportCard& card = cards[i];
        if (AnkiLeavesOut(card)) {
            Note(out, card, std::string(kAnkiLeftOutNote));
            continue;
        }
        out.text += AnkiField(CardXhtml(card.question));
        out.text += '\t';
        out.text += AnkiField(CardXhtml(card.answer));
        out.text += '\t';
        out.text += guids[i];
        out.text += '\t';
        out.text += AnkiField(AnkiTag(card.file));
        out.text += '\n';
        ++out.cards;
    }
    return out;
}

ExportText MnemosyneTextDeck(const std::vector<ExportCard>& cards) {
    ExportText out;
    for (const ExportCard& card : cards) {
        // Mnemosyne shows its cards as HTML too.
        std::string question = CardXhtml(card.question);
        std::string answer = CardXhtml(card.answer);
        const bool tabs = TabsToSpaces(question) | TabsToSpaces(answer);
        // Mnemosyne strips the white space at the end of each line before it splits it:
        // an empty answer would leave a line of one field, which fails the whole import.
        const std::string_view kept = WithoutTrailingSpace(answer);
        if (WithoutTrailingSpace(question).empty() || kept.empty()) {
            Note(out, card, "card left out: Mnemosyne cannot import an empty question or answer");
            continue;
        }
        if (tabs)
            Note(out, card, "tab written as a space: Mnemosyne splits its lines at tabs");
        if (kept.size() != answer.size())
            Note(out, card, "space at the end of the answer dropped: Mnemosyne strips it");
        AppendCardLine(out, question, kept);
    }
    return out;
}

ExportText QuizletTextDeck(const std::vector<ExportCard>& cards) {
    ExportText out;
    for (const ExportCard& card : cards) {
        std::string term = CardTextWithoutMarkup(card.question);
        std::string definition = CardTextWithoutMarkup(card.answer);
        if (term != card.question || definition != card.answer)
            Note(out, card, "markup removed: Quizlet shows it as typed");
        if (TabsToSpaces(term) | TabsToSpaces(definition))
            Note(out, card, "tab written as a space: Quizlet splits its lines at tabs");
        AppendCardLine(out, term, definition);
    }
    return out;
}
