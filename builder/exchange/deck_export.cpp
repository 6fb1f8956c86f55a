#include "builder/exchange/deck_export.h"

#include <openssl/evp.h>

#include <array>
#include <map>

#include "builder/exchange/deck_field.h"
#include "builder/render/card_markup.h"

namespace {

constexpr std::array<std::pair<std::string_view, ExportFormat>, 4> kFormats = {
    {{"anki", ExportFormat::kAnki},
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

// A note's identity across exports: the deck, the question, and which of the cards with
// that question it is; so that an edited answer updates the note Anki already has.
std::string AnkiGuid(std::string_view deckName, std::string_view question, int repeat) {
    std::string input(deckName);
    input += '\0';
    input += question;
    input += '\0';
    input += std::to_string(repeat);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digestLength = 0;
    EVP_Digest(input.data(), input.size(), digest, &digestLength, EVP_sha256(), nullptr);
    constexpr std::string_view kHex = "0123456789abcdef";
    std::string guid;
    for (unsigned int i = 0; i < 8 && i < digestLength; ++i) {
        guid += kHex[digest[i] >> 4];
        guid += kHex[digest[i] & 0xF];
    }
    return guid;
}

std::string AnkiTag(std::string_view file) {
    std::string tag(file.ends_with(".sqa") ? file.substr(0, file.size() - 4) : file);
    for (char& c : tag) {
        if (c == ' ')
            c = '_';
    }
    return tag;
}

ExportText Anki(std::string_view deckName, const std::vector<ExportCard>& cards) {
    ExportText out;
    out.text =
        "#separator:tab\n#html:true\n#columns:Front\tBack\tGuid\tDeck\tTags\n"
        "#guid column:3\n#deck column:4\n#tags column:5\n";
    std::map<std::string, int, std::less<>> seen;
    const std::string deck = AnkiField(deckName);
    for (const ExportCard& card : cards) {
        const int repeat = seen[card.question]++;
        out.text += AnkiField(CardXhtml(card.question));
        out.text += '\t';
        out.text += AnkiField(CardXhtml(card.answer));
        out.text += '\t';
        out.text += AnkiGuid(deckName, card.question, repeat);
        out.text += '\t';
        out.text += deck;
        out.text += '\t';
        out.text += AnkiField(AnkiTag(card.file));
        out.text += '\n';
        ++out.cards;
    }
    return out;
}

// The bytes of the white space character that ends `text` as Python's str.isspace sees
// it, or 0.
std::size_t TrailingSpaceLength(std::string_view text) {
    constexpr std::array<std::string_view, 18> kWide = {
        "\xC2\x85",     "\xC2\xA0",     "\xE1\x9A\x80", "\xE2\x80\x80", "\xE2\x80\x81",
        "\xE2\x80\x82", "\xE2\x80\x83", "\xE2\x80\x84", "\xE2\x80\x85", "\xE2\x80\x86",
        "\xE2\x80\x87", "\xE2\x80\x88", "\xE2\x80\x89", "\xE2\x80\x8A", "\xE2\x80\xA8",
        "\xE2\x80\xA9", "\xE2\x80\xAF", "\xE3\x80\x80"};
    if (text.empty())
        return 0;
    const char last = text.back();
    if (last == ' ' || (last >= '\t' && last <= '\r') || (last >= '\x1C' && last <= '\x1F'))
        return 1;
    for (const std::string_view space : kWide) {
        if (text.ends_with(space))
            return space.size();
    }
    return text.ends_with("\xE2\x81\x9F") ? 3 : 0;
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
                       const std::vector<ExportCard>& cards) {
    switch (format) {
        case ExportFormat::kAnki:
            return Anki(deckName, cards);
        case ExportFormat::kMnemosyne:
            return Mnemosyne(cards);
        case ExportFormat::kStudy:
            return {};  // a page, made from the book model by the export command
        case ExportFormat::kQuizlet:
            break;
    }
    return Quizlet(cards);
}
