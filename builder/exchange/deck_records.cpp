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
    std::string text;     // at most the kept bytes
    std::size_t end = 0;  // past the closing quote
    std::size_t lineBreaks = 0;
    bool closed = false;
    bool neededQuotes = false;  // it holds the separator, a quote or a line break
};

void Keep(std::string& field, char c, std::size_t maxBytes) {
    if (field.size() < maxBytes)
        field += c;
}

// The quoted field at `at`. A scan that finds no closing quote ends at the end of the text;
// one that starts inside a run of quotes another scan went past ends within that run, so
// that the scans of a file take time in proportion to it.
QuotedField ReadQuoted(std::string_view text, std::size_t at, const RecordFormat& format) {
    QuotedField field;
    std::size_t i = at + 1;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '"') {
            if (i + 1 < text.size() && text[i + 1] == '"') {
                Keep(field.text, '"', format.maxFieldBytes);
                field.neededQuotes = true;
                i += 2;
                continue;
            }
            field.end = i + 1;
            field.closed = true;
            return field;
        }
        if (c == '\n')
            ++field.lineBreaks;
        if (c == '\n' || c == '\r' || c == format.separator)
            field.neededQuotes = true;
        Keep(field.text, c, format.maxFieldBytes);
        ++i;
    }
    field.end = i;
    return field;
}

}  // namespace

DeckRecordReader::DeckRecordReader(std::string_view text, std::size_t offset, std::size_t firstLine,
                                   const RecordFormat& format)
    : text_(text), at_(offset), line_(firstLine), format_(format) {}

bool DeckRecordReader::Next(DeckRecord& record) {
    const std::string_view text = text_;
    std::size_t& at = at_;
    while (at < text.size()) {
        if (IsLineEnd(text[at])) {
            SkipLineEnd(text, at, line_);
            continue;
        }
        if (format_.comments && text[at] == '#') {
            bool separated = false;
            for (; at < text.size() && !IsLineEnd(text[at]); ++at)
                separated = separated || text[at] == format_.separator;
            if (separated && commentedRecords_.size() < kMaxCommentedRecordsKept)
                commentedRecords_.push_back(line_);
            continue;
        }
        break;
    }
    if (at >= text.size())
        return false;
    record = DeckRecord{};
    record.line = line_;
    bool recordEnded = false;
    while (!recordEnded) {
        std::string field;
        if (at < text.size() && text[at] == '"') {
            QuotedField quoted = ReadQuoted(text, at, format_);
            const bool taken =
                format_.quoting == Quoting::kCsv ||
                (quoted.closed && (quoted.neededQuotes || quoted.text.starts_with('#')) &&
                 (quoted.end == text.size() || text[quoted.end] == format_.separator ||
                  IsLineEnd(text[quoted.end])));
            if (taken) {
                if (!quoted.closed) {
                    record.unclosedQuoteLine = line_;
                    record.unclosedQuoteLinesTaken = quoted.lineBreaks;
                }
                field = std::move(quoted.text);
                at = quoted.end;
                line_ += quoted.lineBreaks;
            }
        }
        // Unquoted bytes, or what follows a closing quote, up to the separator.
        while (at < text.size() && text[at] != format_.separator && !IsLineEnd(text[at]))
            Keep(field, text[at++], format_.maxFieldBytes);
        if (record.fields.size() < format_.maxFields)
            record.fields.push_back(std::move(field));
        else
            record.fieldsCut = true;
        if (at < text.size() && text[at] == format_.separator) {
            ++at;
        } else {
            recordEnded = true;
            if (at < text.size())
                SkipLineEnd(text, at, line_);
        }
    }
    return true;
}

std::vector<DeckRecord> ReadDeckRecords(std::string_view text, std::size_t offset,
                                        std::size_t firstLine, const RecordFormat& format) {
    std::vector<DeckRecord> records;
    DeckRecordReader reader(text, offset, firstLine, format);
    DeckRecord record;
    while (reader.Next(record))
        records.push_back(std::move(record));
    return records;
}
