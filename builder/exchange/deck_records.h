// The records of a delimited text file as other flash-card programs write them: one record
// per line, fields split at a separator, and CSV quoting ("…", "" for a quote inside, line
// breaks allowed inside quotes).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

struct DeckRecord {
    std::size_t line = 0;  // 1-based line of the file where the record starts
    std::vector<std::string> fields;
};

enum class Quoting {
    kCsv,  // a field that starts with a quote is quoted
    // Only a quoted field that needed its quotes (it holds the separator, a quote or a line
    // break, or starts with '#') is read as quoted: files without quoting may start a text
    // with a quote.
    kWhenNeeded,
};

struct RecordFormat {
    char separator = '\t';
    Quoting quoting = Quoting::kWhenNeeded;
    bool comments = false;  // a line that starts with '#' is no record
};

// The records of `text` from `offset` on; `firstLine` is the line number at `offset`.
// Empty lines are no records.
std::vector<DeckRecord> ReadDeckRecords(std::string_view text, std::size_t offset,
                                        std::size_t firstLine, const RecordFormat& format);
