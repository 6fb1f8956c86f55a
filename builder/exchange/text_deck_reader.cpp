/*
 * Turns the bytes of a deck file into cards, losses and drop counts. ReadDeck strips a byte order
 * mark, refuses text with a NUL or invalid UTF-8, lets ReadAnkiHeaders consume the header lines,
 * and then passes the records of DeckRecordReader to DeckCardBuilder, which fills the result's own
 * lists. The headers have to come first, because they decide the separator, the quoting and which
 * columns are not card text. Offset and line number advance together, so that messages name lines
 * of the file.
 */
#include "builder/exchange/text_deck_reader.h"

#include <algorithm>
#include <array>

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
    // npos equals no field index, so without a header line for it the comparison in ReadDeck does
    // not match.
    std::size_t deckColumn = std::string::npos;
    std::size_t tagsColumn = std::string::npos;
    bool tagsForAll = false;  // "#tags:" names tags for every note
    std::string refusal;
};

// Folds ASCII letters only, so the bytes of multi-byte UTF-8 characters pass unchanged and no
// locale plays a part.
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
    // A carriage return is stripped only here, at the end: lines are cut at the line feed, so a
    // CRLF file leaves one behind.
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

// Changes `separator` only when it returns true.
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
    // An empty value ends here too. The caller has trimmed the value, so a literal space or tab
    // after the colon is gone by now, and these two can be given only by name.
    return false;
}

// Header columns count from 1, so "3" gives index 2 and "0" is rejected. At most four digits are
// accepted, which keeps std::stoi from overflowing. `column` is set only on success.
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
                // HTML is the default, and only "false", in any letter case, turns it off.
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
            } else if ((key == "notetype column" || key == "guid column") &&
                       ColumnFromHeader(value, column)) {
                headers.metaColumns.push_back(column);
            } else if (key != "columns" && key != "notetype") {
                // A column key whose value is no column number lands here too, so "#tags column:x"
                // alone does not make the file one with headers.
                known = false;
            }
            headers.present = headers.present || known;
        }
        // A last line without a line feed puts `scan` at the end of the text, which ends the loop.
        scan = lineEnd < text.size() ? lineEnd + 1 : lineEnd;
        ++scanLine;
    }
    // Without a known header the position stays where it was, so lines that merely start with '#'
    // still reach the record reader.
    if (headers.present) {
        at = scan;
        line = scanLine;
    }
    return headers;
}

std::size_t LineAt(std::string_view text, std::size_t offset) {
    return 1 + static_cast<std::size_t>(std::count(text.begin(), text.begin() + offset, '\n'));
}

// Why the bytes cannot be a deck of these programs' text formats, or empty.
std::string TextRefusal(std::string_view text) {
    // NUL is valid UTF-8, so the check below would let it through.
    if (const std::size_t nul = text.find('\0'); nul != std::string_view::npos)
        return "line " + std::to_string(LineAt(text, nul)) +
               " holds a NUL byte: this is no text file";
    const InvalidUtf8 invalid = FindInvalidUtf8(text);
    if (invalid.offset != std::string_view::npos) {
        // The cast keeps a signed char from being widened with its sign: byte 0xE9 would otherwise
        // be formatted as FFFFFFE9.
        char shown[8];
        std::snprintf(shown, sizeof shown, "\\x%02X",
                      static_cast<unsigned char>(text[invalid.offset]));
        return "byte " + std::string(shown) + " on line " +
               std::to_string(LineAt(text, invalid.offset)) +
               " is not UTF-8, and these formats are UTF-8 text: save the file as UTF-8";
    }
    return {};
}

}  // namespace

DeckRead ReadDeck(std::string_view bytes) {
    TextDeck read;
    std::string_view text = bytes;
    // The mark has to go before the header scan, which expects '#' as the very first byte.
    if (text.starts_with(kByteOrderMark))
        text.remove_prefix(kByteOrderMark.size());
    if (std::string refusal = TextRefusal(text); !refusal.empty())
        return DeckRead::Refused(std::move(refusal));
    std::size_t at = 0;
    std::size_t line = 1;
    const AnkiHeaders headers = ReadAnkiHeaders(text, at, line);
    if (!headers.refusal.empty())
        return DeckRead::Refused(headers.refusal);
    RecordFormat format;
    // Without headers the format keeps its defaults.
    if (headers.present)
        format = {headers.separator, Quoting::kCsv, true};
    // Kept beyond the read limit, so that the builder still sees that the field was cut.
    format.maxFieldBytes = kMaxDeckFieldBytes + 4;
    read.deckName = headers.deck;
    DeckRecordReader reader(text, at, line, format);
    DeckCardBuilder builder(read.cards, read.losses, read.drops);
    bool anyPair = false;
    DeckRecord record;
    std::vector<std::string> fields;
    // Past a full quiz file only whether the file is a deck at all is still read.
    while ((!builder.Full() || (!headers.present && !anyPair)) && reader.Next(record)) {
        // Noted before the test for a full builder, so that reading on past a full quiz file can
        // stop at the first record with two fields.
        anyPair = anyPair || record.fields.size() >= 2;
        if (builder.Full())
            continue;
        if (record.unclosedQuoteLine != 0) {
            builder.Lose(record.unclosedQuoteLine,
                         "the quote that opens a field here is never closed: the field takes in " +
                             CountOf(record.unclosedQuoteLinesTaken, "line", "lines") +
                             " after this one, to the end of the file");
        }
        fields.clear();
        bool tagged = headers.tagsForAll;
        for (std::size_t i = 0; i < record.fields.size(); ++i) {
            // Metadata columns are taken out and the rest close up: with "#guid column:1", a
            // record of guid, question and answer leaves question and answer as fields 0 and 1.
            if (std::find(headers.metaColumns.begin(), headers.metaColumns.end(), i) !=
                headers.metaColumns.end()) {
                // A name from the "#deck:" line wins over the column; otherwise the first record
                // with a non-empty value names the deck.
                if (i == headers.deckColumn && read.deckName.empty())
                    read.deckName = record.fields[i];
                if (i == headers.tagsColumn && !Trimmed(record.fields[i]).empty())
                    tagged = true;
                continue;
            }
            fields.push_back(std::move(record.fields[i]));
        }
        if (tagged)
            ++read.drops.notesWithTags;
        // Fields after the second reach no card, so a note is counted when one of them holds more
        // than blanks. The std::min keeps the start inside the list when there are fewer than two
        // fields.
        if (std::any_of(fields.begin() + std::min<std::size_t>(fields.size(), 2), fields.end(),
                        [](const std::string& field) { return !Trimmed(field).empty(); }))
            ++read.drops.notesWithMoreFields;
        // This only ever grows the list: a note of one field gets an empty answer, so that both
        // indexes below exist.
        fields.resize(std::max<std::size_t>(fields.size(), 2));
        builder.AddNote(record.line, std::move(fields[0]), std::move(fields[1]), headers.html);
    }
    // Headers alone are enough to accept a file, even one without notes. Without them a record of
    // two fields is the only evidence, so an empty file is refused.
    if (!headers.present && !anyPair) {
        return DeckRead::Refused(
            "no line holds a question and an answer with a tab between them, and no Anki header "
            "line names a separator");
    }
    return DeckRead::Made(std::move(read));
}
