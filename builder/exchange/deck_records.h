// The records of a delimited text file as other flash-card programs write them: one record
// per line, fields split at a separator, and CSV quoting ("…", "" for a quote inside, line
// breaks allowed inside quotes).
#pragma once

#include <cstddef>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct DeckRecord {
    std::size_t line = 0;  // 1-based line of the file where the record starts
    std::vector<std::string> fields;
    // A quote that opened a field and was never closed: the field took in the rest of the
    // file. Its line, and the lines it took in after that one.
    std::size_t unclosedQuoteLine = 0;  // 0: none
    std::size_t unclosedQuoteLinesTaken = 0;
    // The record has more fields than the format keeps: those after them were read past.
    bool fieldsCut = false;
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
    // Bytes of each field that are kept; the rest is read past, so that a field that takes
    // in a whole file costs no memory.
    std::size_t maxFieldBytes = std::numeric_limits<std::size_t>::max();
    // Fields of each record that are kept; the rest are read past, so that a record of
    // millions of separators costs no memory.
    std::size_t maxFields = std::numeric_limits<std::size_t>::max();
};

// Commented records remembered between two records; a file of nothing but comments costs
// no memory for them beyond this many.
inline constexpr std::size_t kMaxCommentedRecordsKept = 8192;

// The records of `text` one by one, each read in time in proportion to its bytes.
class DeckRecordReader {
  public:
    // `firstLine` is the line number at `offset`.
    DeckRecordReader(std::string_view text, std::size_t offset, std::size_t firstLine,
                     const RecordFormat& format);

    // The next record; false at the end of the text. Empty lines are no records.
    bool Next(DeckRecord& record);

    // The lines of the comments passed since the last call that hold the separator, and
    // so would have been a record but for the '#' they start with: at most
    // kMaxCommentedRecordsKept of them, as the reader of a deck reports no more losses
    // than that.
    std::vector<std::size_t> TakeCommentedRecords() { return std::exchange(commentedRecords_, {}); }

  private:
    std::string_view text_;
    std::size_t at_;
    std::size_t line_;
    RecordFormat format_;
    std::vector<std::size_t> commentedRecords_;
};

// Every record of `text` from `offset` on.
std::vector<DeckRecord> ReadDeckRecords(std::string_view text, std::size_t offset,
                                        std::size_t firstLine, const RecordFormat& format);
