#include "builder/exchange/text_deck_reader.h"

#include <algorithm>
#include <array>
#include <memory>

#include "builder/common/message_text.h"
#include "builder/exchange/deck_records.h"
#include "core/quiz_limits.h"
#include "core/text_convert.h"
#include "core/utf8_validation.h"

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

struct AnkiHeaders {
    bool present = false;
    char separator = '\t';
    bool html = true;
    std::string deck;
    std::vector<std::size_t> metaColumns;  // 0-based
    std::size_t deckColumn = std::string::npos;
    std::size_t tagsColumn = std::string::npos;
    std::string notetype;  // "#notetype:", a name or an id
    std::size_t notetypeColumn = std::string::npos;
    bool tagsForAll = false;  // "#tags:" names tags for every note
    std::string refusal;
};

std::string Lower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
}

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

bool SeparatorFromHeader(std::string_view value, char& separator) {
    constexpr std::array<std::pair<std::string_view, char>, 6> kNames = {{{"tab", '\t'},
                                                                          {"comma", ','},
                                                                          {"semicolon", ';'},
                                                                          {"space", ' '},
                                                                          {"pipe", '|'},
                                                                          {"colon", ':'}}};
    const std::string name = Lower(value);
    for (const auto& [known, character] : kNames) {
        if (name == known) {
            separator = character;
            return true;
        }
    }
    // A separator of its own: one ASCII character that cannot be mistaken for quoting.
    if (value.size() == 1 && static_cast<unsigned char>(value[0]) < 0x80 && value[0] != '"' &&
        value[0] != '\n' && value[0] != '\r' && value[0] != '\0') {
        separator = value[0];
        return true;
    }
    return false;
}

bool ColumnFromHeader(std::string_view value, std::size_t& column) {
    if (value.empty() || value.size() > 4 ||
        !std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    const std::size_t number = static_cast<std::size_t>(std::stoi(std::string(value)));
    if (number == 0)
        return false;
    column = number - 1;
    return true;
}

// The "#key:value" lines at the top of the text. Moves `at` and `line` past them; a line
// starting with '#' that is no header is a comment there, as anywhere in such a file.
AnkiHeaders ReadAnkiHeaders(std::string_view text, std::size_t& at, std::size_t& line) {
    AnkiHeaders headers;
    std::size_t scan = at;
    std::size_t scanLine = line;
    while (scan < text.size() && text[scan] == '#') {
        const std::size_t lineEnd = std::min(text.find('\n', scan), text.size());
        const std::string_view content = text.substr(scan + 1, lineEnd - scan - 1);
        const std::size_t colon = content.find(':');
        if (colon != std::string_view::npos) {
            const std::string key = Lower(Trimmed(content.substr(0, colon)));
            const std::string_view value = Trimmed(content.substr(colon + 1));
            std::size_t column = 0;
            bool known = true;
            if (key == "separator") {
                if (!SeparatorFromHeader(value, headers.separator))
                    headers.refusal =
                        "the separator " + QuotedName(value) + " is not one that is read";
            } else if (key == "html") {
                headers.html = Lower(value) != "false";
            } else if (key == "deck") {
                headers.deck = value;
            } else if (key == "deck column" && ColumnFromHeader(value, column)) {
                headers.deckColumn = column;
                headers.metaColumns.push_back(column);
            } else if (key == "tags column" && ColumnFromHeader(value, column)) {
                headers.tagsColumn = column;
                headers.metaColumns.push_back(column);
            } else if (key == "tags") {
                headers.tagsForAll = !value.empty();
            } else if (key == "notetype column" && ColumnFromHeader(value, column)) {
                headers.notetypeColumn = column;
                headers.metaColumns.push_back(column);
            } else if (key == "guid column" && ColumnFromHeader(value, column)) {
                headers.metaColumns.push_back(column);
            } else if (key == "notetype") {
                headers.notetype = value;
            } else if (key != "columns") {
                known = false;
            }
            headers.present = headers.present || known;
        }
        scan = lineEnd < text.size() ? lineEnd + 1 : lineEnd;
        ++scanLine;
    }
    if (headers.present) {
        at = scan;
        line = scanLine;
    }
    return headers;
}

std::size_t LineAt(std::string_view text, std::size_t offset) {
    return 1 + static_cast<std::size_t>(std::count(text.begin(), text.begin() + offset, '\n'));
}

// UTF-16 text, as some spreadsheets save "Unicode text": by its byte order mark, or by
// the NUL byte beside each ASCII character of its first line.
bool LooksLikeUtf16(std::string_view bytes) {
    if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF"))
        return true;
    return bytes.size() >= 4 && ((bytes[0] != '\0' && bytes[1] == '\0' && bytes[3] == '\0') ||
                                 (bytes[0] == '\0' && bytes[1] != '\0' && bytes[2] == '\0'));
}

// Why the bytes cannot be a deck of these programs' text formats, or empty.
std::string TextRefusal(std::string_view text) {
    if (text.empty())
        return "it is empty";
    if (text.find_first_not_of(" \t\r\n") == std::string_view::npos)
        return "it holds nothing but blank lines";
    if (LooksLikeUtf16(text))
        return "it is UTF-16 text, and these formats are read as UTF-8: save it as UTF-8 (in a "
               "text editor, \"Save as\" with the encoding UTF-8; in a spreadsheet, \"CSV UTF-8\" "
               "or \"Unicode (UTF-8)\")";
    if (const std::size_t nul = text.find('\0'); nul != std::string_view::npos)
        return "line " + std::to_string(LineAt(text, nul)) +
               " holds a NUL byte: this is no text file";
    const InvalidUtf8 invalid = FindInvalidUtf8(text);
    if (invalid.offset != std::string_view::npos) {
        char shown[8];
        std::snprintf(shown, sizeof shown, "\\x%02X",
                      static_cast<unsigned char>(text[invalid.offset]));
        return "byte " + std::string(shown) + " on line " +
               std::to_string(LineAt(text, invalid.offset)) +
               " is not UTF-8, and these formats are UTF-8 text: save the file as UTF-8";
    }
    return {};
}

// The deck's text without its byte order mark, and why the bytes are no UTF-8 text (empty
// when they are).
std::string DeckText(std::string_view bytes, std::string_view& text) {
    text = bytes;
    if (text.starts_with(kByteOrderMark))
        text.remove_prefix(kByteOrderMark.size());
    return TextRefusal(text);
}

// What a note's note type makes of it, as far as its name tells: Anki's stock note types
// by their English names, and a Cloze note type by "cloze" in its name. A note of no
// named note type makes Cloze cards of the deletions typed in its first field, as an
// export of Cloze notes without its note type column holds them.
struct NoteForm {
    ClozeSyntax cloze = ClozeSyntax::kExpanded;
    bool reverse = false;           // also a card that asks the second field
    bool reverseWhenThird = false;  // ... when the third field ("Add Reverse") holds text
};

NoteForm FormOfNotetype(std::string_view name) {
    NoteForm form;
    if (Trimmed(name).empty())
        return form;
    if (Lower(name).find("cloze") != std::string::npos)
        return form;
    form.cloze = ClozeSyntax::kAsTyped;
    form.reverse = name == "Basic (and reversed card)";
    form.reverseWhenThird = name == "Basic (optional reversed card)";
    return form;
}

// The decks of a file with a deck column, each read into cards of its own.
class TextDecks {
  public:
    explicit TextDecks(TextDeck& read) : read_(read) {}

    // The builder of the deck `name`, or null when the file names too many decks.
    DeckCardBuilder* For(const std::string& name, std::size_t line) {
        for (std::size_t i = 0; i < names_.size(); ++i) {
            if (names_[i] == name)
                return builders_[i].get();
        }
        if (builders_.size() == kMaxTextDecks) {
            if (overflowLine_ == 0)
                overflowLine_ = line;
            return nullptr;
        }
        names_.push_back(name);
        if (builders_.empty()) {
            read_.deckName = name;
            builders_.push_back(
                std::make_unique<DeckCardBuilder>(read_.cards, read_.losses, read_.drops));
        } else {
            further_.push_back(std::make_unique<ImportedDeck>());
            further_.back()->name = name;
            builders_.push_back(std::make_unique<DeckCardBuilder>(
                further_.back()->cards, further_.back()->losses, read_.drops));
        }
        return builders_.back().get();
    }

    DeckCardBuilder* First() { return builders_.empty() ? nullptr : builders_.front().get(); }

    bool AllFull() const {
        return !builders_.empty() &&
               std::all_of(builders_.begin(), builders_.end(),
                           [](const auto& builder) { return builder->Full(); });
    }

    void Finish() {
        if (overflowLine_ != 0)
            read_.losses.push_back({overflowLine_,
                                    "notes of further decks left out from here on: "
                                    "a file is read up to " +
                                        std::to_string(kMaxTextDecks) + " decks"});
        for (auto& deck : further_)
            read_.furtherDecks.push_back(std::move(*deck));
    }

  private:
    // As many as a package is read up to.
    static constexpr std::size_t kMaxTextDecks = 256;

    TextDeck& read_;
    std::vector<std::string> names_;
    std::vector<std::unique_ptr<DeckCardBuilder>> builders_;
    std::vector<std::unique_ptr<ImportedDeck>> further_;
    std::size_t overflowLine_ = 0;
};

// Commented lines that would have been cards: Anki's reader skips every line that starts
// with '#', with or without header lines.
void ReportCommentedRecords(DeckRecordReader& reader, DeckCardBuilder* builder) {
    for (const std::size_t line : reader.TakeCommentedRecords()) {
        if (builder != nullptr)
            builder->LeaveOut(line,
                              "line left out: it starts with '#', and Anki reads it as a "
                              "comment");
    }
}

}  // namespace

DeckRead ReadDeck(std::string_view bytes) {
    TextDeck read;
    std::string_view text;
    if (std::string refusal = DeckText(bytes, text); !refusal.empty())
        return DeckRead::Refused(std::move(refusal));
    std::size_t at = 0;
    std::size_t line = 1;
    const AnkiHeaders headers = ReadAnkiHeaders(text, at, line);
    if (!headers.refusal.empty())
        return DeckRead::Refused(headers.refusal);
    RecordFormat format;
    if (headers.present)
        format = {headers.separator, Quoting::kCsv, true};
    format.comments = true;
    // Kept beyond the read limit, so that the builder still sees that the field was cut.
    format.maxFieldBytes = kMaxDeckFieldBytes + 4;
    format.maxFields = kMaxNoteFields;
    DeckRecordReader reader(text, at, line, format);
    TextDecks decks(read);
    DeckCardBuilder* builder =
        headers.deckColumn == std::string::npos ? decks.For(headers.deck, line) : nullptr;
    bool anyPair = false;
    DeckRecord record;
    std::vector<std::string> fields;
    // Past a full quiz file only whether the file is a deck at all is still read.
    while ((!decks.AllFull() || (!headers.present && !anyPair)) && reader.Next(record)) {
        anyPair = anyPair || record.fields.size() >= 2;
        if (headers.deckColumn != std::string::npos) {
            const std::string_view named = headers.deckColumn < record.fields.size()
                                               ? std::string_view(record.fields[headers.deckColumn])
                                               : std::string_view();
            builder =
                decks.For(std::string(Trimmed(named).empty() ? headers.deck : named), record.line);
        }
        ReportCommentedRecords(reader, decks.First());
        if (builder == nullptr || builder->Full())
            continue;
        if (record.unclosedQuoteLine != 0) {
            builder->Lose(record.unclosedQuoteLine,
                          "the quote that opens a field here is never closed: the field takes in " +
                              CountOf(record.unclosedQuoteLinesTaken, "line", "lines") +
                              " after this one, to the end of the file");
        }
        if (record.fieldsCut)
            builder->LoseFieldsPastLimit(record.line);
        const NoteForm form = FormOfNotetype(headers.notetypeColumn < record.fields.size()
                                                 ? record.fields[headers.notetypeColumn]
                                                 : headers.notetype);
        fields.clear();
        bool tagged = headers.tagsForAll;
        for (std::size_t i = 0; i < record.fields.size(); ++i) {
            if (std::find(headers.metaColumns.begin(), headers.metaColumns.end(), i) !=
                headers.metaColumns.end()) {
                if (i == headers.tagsColumn && !Trimmed(record.fields[i]).empty())
                    tagged = true;
                continue;
            }
            fields.push_back(std::move(record.fields[i]));
        }
        if (tagged)
            ++read.drops.notesWithTags;
        const bool reverse = form.reverse || (form.reverseWhenThird && fields.size() > 2 &&
                                              !Trimmed(fields[2]).empty());
        const std::size_t usedFields = form.reverseWhenThird ? 3 : 2;
        if (std::any_of(fields.begin() + std::min(fields.size(), usedFields), fields.end(),
                        [](const std::string& field) { return !Trimmed(field).empty(); }))
            ++read.drops.notesWithMoreFields;
        fields.resize(std::max<std::size_t>(fields.size(), 2));
        if (reverse) {
            ++read.drops.reverseCards;
            builder->AddNote(record.line, fields[0], fields[1], headers.html, form.cloze);
            builder->AddPlainCard(record.line, std::move(fields[1]), std::move(fields[0]),
                                  headers.html);
        } else {
            builder->AddNote(record.line, std::move(fields[0]), std::move(fields[1]), headers.html,
                             form.cloze);
        }
    }
    ReportCommentedRecords(reader, decks.First());
    if (!headers.present && !anyPair) {
        return DeckRead::Refused(
            "no line holds a question and an answer with a tab between them, and no Anki header "
            "line names a separator");
    }
    decks.Finish();
    return DeckRead::Made(std::move(read));
}

namespace {

// The separator as the user names it in the export's options, or as typed.
std::string SeparatorNamed(std::string_view name) {
    const std::string lower = Lower(name);
    if (lower == "tab")
        return "\t";
    if (lower == "comma")
        return ",";
    if (lower == "semicolon")
        return ";";
    if (lower == "newline" || lower == "new line")
        return "\n";
    return std::string(name);
}

}  // namespace

QuizletSeparators QuizletSeparatorsNamed(std::string_view term, std::string_view row) {
    QuizletSeparators separators;
    if (!term.empty())
        separators.term = SeparatorNamed(term);
    if (!row.empty())
        separators.row = SeparatorNamed(row);
    return separators;
}

DeckRead ReadQuizletDeck(std::string_view bytes, const QuizletSeparators& separators) {
    TextDeck read;
    std::string_view text;
    if (std::string refusal = DeckText(bytes, text); !refusal.empty())
        return DeckRead::Refused(std::move(refusal));
    if (separators.term.empty() || separators.row.empty() || separators.term == separators.row)
        return DeckRead::Refused(
            "the separators between terms and rows must be two different "
            "texts");
    DeckCardBuilder builder(read.cards, read.losses, read.drops);
    const bool newLineRows = separators.row == "\n";
    bool anyPair = false;
    std::size_t line = 1;
    std::size_t at = 0;
    while (at < text.size() && !builder.Full()) {
        std::size_t end = text.find(separators.row, at);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view row = text.substr(at, end - at);
        const std::size_t rowLine = line;
        line += static_cast<std::size_t>(std::count(row.begin(), row.end(), '\n'));
        if (newLineRows) {
            ++line;
            if (row.ends_with('\r'))
                row.remove_suffix(1);
        } else {
            line += static_cast<std::size_t>(
                std::count(separators.row.begin(), separators.row.end(), '\n'));
        }
        at = end == text.size() ? end : end + separators.row.size();
        // Rows of another separator may still end the text with a line break.
        std::size_t rowStart = rowLine;
        while (!newLineRows && !row.empty() && (row.front() == '\n' || row.front() == '\r')) {
            rowStart += row.front() == '\n' ? 1 : 0;
            row.remove_prefix(1);
        }
        while (!newLineRows && !row.empty() && (row.back() == '\n' || row.back() == '\r'))
            row.remove_suffix(1);
        if (Trimmed(row).empty())
            continue;
        const std::size_t split = row.find(separators.term);
        anyPair = anyPair || split != std::string_view::npos;
        const std::string_view term = row.substr(0, split);
        const std::string_view definition = split == std::string_view::npos
                                                ? std::string_view()
                                                : row.substr(split + separators.term.size());
        // A row without the separator: a separator typed in a text split its row, or the
        // separators named are not the export's.
        if (split == std::string_view::npos)
            builder.Lose(rowStart,
                         "row without a term separator: its text is the term, and "
                         "the definition is empty");
        builder.AddNote(rowStart, std::string(term), std::string(definition), false,
                        ClozeSyntax::kAsTyped);
    }
    if (!anyPair)
        return DeckRead::Refused(
            "no row holds a term and a definition with the term separator between them");
    return DeckRead::Made(std::move(read));
}
