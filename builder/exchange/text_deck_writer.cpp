#include "builder/exchange/text_deck_writer.h"

#include <array>

#include "builder/exchange/anki/apkg_writer.h"
#include "builder/exchange/anki/card_guid.h"
#include "builder/exchange/deck_field.h"
#include "builder/markup/card_markup.h"
#include "core/quiz_file_name.h"

namespace {

constexpr std::array<std::pair<std::string_view, ExportFormat>, 5> kFormats = {
    {{"anki", ExportFormat::kAnki},
     {"apkg", ExportFormat::kApkg},
     {"mnemosyne", ExportFormat::kMnemosyne},
     {"quizlet", ExportFormat::kQuizlet},
     {"study", ExportFormat::kStudy}}};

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

// White space as Python's str.isspace sees it (Mnemosyne strips it), which holds all of
// Unicode's White_Space (Rust's split_whitespace, which splits Anki's tags).
constexpr std::array<std::string_view, 19> kWideSpaces = {
    "\xC2\x85",     "\xC2\xA0",     "\xE1\x9A\x80", "\xE2\x80\x80", "\xE2\x80\x81",
    "\xE2\x80\x82", "\xE2\x80\x83", "\xE2\x80\x84", "\xE2\x80\x85", "\xE2\x80\x86",
    "\xE2\x80\x87", "\xE2\x80\x88", "\xE2\x80\x89", "\xE2\x80\x8A", "\xE2\x80\xA8",
    "\xE2\x80\xA9", "\xE2\x80\xAF", "\xE2\x81\x9F", "\xE3\x80\x80"};

bool IsAsciiSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r') || (c >= '\x1C' && c <= '\x1F');
}

// The bytes of the white space character that `text` starts with, or 0.
std::size_t LeadingSpaceLength(std::string_view text) {
    if (!text.empty() && IsAsciiSpace(text.front()))
        return 1;
    for (const std::string_view space : kWideSpaces) {
        if (text.starts_with(space))
            return space.size();
    }
    return 0;
}

// The bytes of the white space character that ends `text`, or 0.
std::size_t TrailingSpaceLength(std::string_view text) {
    if (!text.empty() && IsAsciiSpace(text.back()))
        return 1;
    for (const std::string_view space : kWideSpaces) {
        if (text.ends_with(space))
            return space.size();
    }
    return 0;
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

// Columns map to fields by position (no #columns line: every label is empty), so a
// translated or other note type still gets the answer in its second field; the deck is a
// header, which creates a deck of that name; a guid that Anki already has updates its note
// whatever duplicate setting the user chose last.
ExportText Anki(std::string_view deckName, const std::vector<ExportCard>& cards) {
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

std::string_view WithoutTrailingSpace(std::string_view text) {
    while (const std::size_t length = TrailingSpaceLength(text))
        text.remove_suffix(length);
    return text;
}

ExportText Mnemosyne(const std::vector<ExportCard>& cards) {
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

ExportText Quizlet(const std::vector<ExportCard>& cards) {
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

}  // namespace

std::string AnkiTag(std::string_view file) {
    if (IsQuizFileName(file))
        file.remove_suffix(kQuizFileExtension.size());
    std::string tag;
    while (!file.empty()) {
        if (const std::size_t space = LeadingSpaceLength(file)) {
            tag += '_';
            file.remove_prefix(space);
        } else {
            tag += file.front();
            file.remove_prefix(1);
        }
    }
    return tag;
}

bool AnkiLeavesOut(const ExportCard& card) {
    return card.question.empty();
}

bool ExportFormatNamed(std::string_view name, ExportFormat& format) {
    for (const auto& [known, value] : kFormats) {
        if (name == known) {
            format = value;
            return true;
        }
    }
    return false;
}

std::string_view ExportFormatName(ExportFormat format) {
    for (const auto& [known, value] : kFormats) {
        if (value == format)
            return known;
    }
    return {};
}

ExportText ExportCards(ExportFormat format, std::string_view deckName,
                       const std::vector<ExportCard>& cards, std::int64_t modified,
                       std::string_view deckDescription) {
    switch (format) {
        case ExportFormat::kAnki:
            return Anki(deckName, cards);
        case ExportFormat::kApkg:
            return AnkiPackage(deckName, cards, modified, deckDescription);
        case ExportFormat::kMnemosyne:
            return Mnemosyne(cards);
        case ExportFormat::kStudy:
            return {};  // a page, made from the book model by the export command
        case ExportFormat::kQuizlet:
            break;
    }
    return Quizlet(cards);
}
