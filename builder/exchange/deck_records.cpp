#include "builder/exchange/deck_records.h"

namespace {

bool IsLineEnd(char c) {
    return c == '\n' || c == '\r';
}

// Steps over the line end at `at`, counting the line.
void SkipLineEnd(std::string_view text, std::size_t& at, std::size_t& line) {
    if (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n')
        ++at;
    ++at;
    ++line;
}

struct QuotedField {
    std::string text;
    std::size_t end = 0;  // past the closing quote
    std::size_t lineBreaks = 0;
    bool closed = false;
};

QuotedField ReadQuoted(std::string_view text, std::size_t at) {
    QuotedField field;
    std::size_t i = at + 1;
    while (i < text.size()) {
        if (text[i] == '"') {
            if (i + 1 < text.size() && text[i + 1] == '"') {
                field.text += '"';
                i += 2;
                continue;
            }
            field.end = i + 1;
            field.closed = true;
            return field;
        }
        if (text[i] == '\n')
            ++field.lineBreaks;
        field.text += text[i];
        ++i;
    }
    field.end = i;
    return field;
}

bool NeededQuotes(const QuotedField& field, char separator) {
    return field.text.find_first_of(std::string{'"', '\n', '\r', separator}) != std::string::npos ||
           field.text.starts_with('#');
}

}  // namespace

std::vector<DeckRecord> ReadDeckRecords(std::string_view text, std::size_t offset,
                                        std::size_t firstLine, const RecordFormat& format) {
    std::vector<DeckRecord> records;
    std::size_t at = offset;
    std::size_t line = firstLine;
    while (at < text.size()) {
        if (IsLineEnd(text[at])) {
            SkipLineEnd(text, at, line);
            continue;
        }
        if (format.comments && text[at] == '#') {
            while (at < text.size() && !IsLineEnd(text[at]))
                ++at;
            continue;
        }
        DeckRecord record;
        record.line = line;
        bool recordEnded = false;
        while (!recordEnded) {
            std::string field;
            if (at < text.size() && text[at] == '"') {
                const QuotedField quoted = ReadQuoted(text, at);
                const bool taken =
                    format.quoting == Quoting::kCsv ||
                    (quoted.closed && NeededQuotes(quoted, format.separator) &&
                     (quoted.end == text.size() || text[quoted.end] == format.separator ||
                      IsLineEnd(text[quoted.end])));
                if (taken) {
                    field = quoted.text;
                    at = quoted.end;
                    line += quoted.lineBreaks;
                }
            }
            // Unquoted bytes, or what follows a closing quote, up to the separator.
            while (at < text.size() && text[at] != format.separator && !IsLineEnd(text[at]))
                field += text[at++];
            record.fields.push_back(std::move(field));
            if (at < text.size() && text[at] == format.separator) {
                ++at;
            } else {
                recordEnded = true;
                if (at < text.size())
                    SkipLineEnd(text, at, line);
            }
        }
        records.push_back(std::move(record));
    }
    return records;
}
