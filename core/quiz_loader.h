// Reading a quiz file into the card store.
#pragma once

#include <cstddef>
#include <cstdio>
#include <functional>
#include <string_view>

#include "core/card_store.h"
#include "core/quiz_header.h"
#include "core/quiz_limits.h"
#include "core/quiz_read_observer.h"

// The quiz file being read, followed by two NUL bytes that end its text. 1.5 MB: its
// owner keeps it on the heap, and a merge reuses one for every source file.
struct QuizFileBuffer {
    char bytes[kFileBufferBytes];
    std::size_t length = 0;  // bytes of the file, the two NUL bytes excluded
    std::string_view text() const { return {bytes, length}; }
};

// What the viewer reads its quiz into: the file, its cards and its title (UTF-8). The
// window owns one, on the heap.
struct QuizReader {
    QuizFileBuffer file;
    CardStore cards;
    char title[kTextBytes];
};

// Answers whether the cards of a quiz with this (non-empty) password line may load.
using PasswordGateFunction = std::function<bool(const char* passwordLine)>;

enum class LoadResult {
    kLoaded,
    kTooLarge,         // longer than kMaxQuizFileBytes: nothing was loaded
    kReadFailed,       // the file could not be read whole: nothing was loaded
    kPasswordRefused,  // the gate said no: the title is set, no card loaded
};

// What the pair loader met beyond the limits of the tables.
struct PairLoadReport {
    bool cardLimitReached = false;  // lines were left because the tables were full
    int textsShortened = 0;         // texts cut to fit their slot
    int linesSplit = 0;             // lines longer than kMaxLineBytes, read as two or more
};

// The start of a quiz text: its decoded header (with the conversion of its lines), where
// the header line begins (after a byte order mark) and where line 2 begins.
struct QuizStart {
    QuizHeader header;
    std::size_t headerStart = 0;
    std::size_t position = 0;
    char headerLine[kLineBufferBytes] = {};  // the header's title points into this
};

// Reads the whole of an open file into `buffer`, ends it with two NUL bytes and closes the
// file. Returns kLoaded, kTooLarge or kReadFailed; `buffer.length` gets the size (0 unless
// loaded).
LoadResult ReadQuizFileIntoBuffer(std::FILE* file, QuizFileBuffer& buffer);

// Skips a byte order mark, reads and decodes the header line of `buffer`.
void ReadQuizStart(const QuizFileBuffer& buffer, QuizStart& start);

// Loads the viewer's quiz into `quiz`: title, password gate, cards. Closes the file.
LoadResult LoadQuizFile(std::FILE* file, const PasswordGateFunction& gate, QuizReader& quiz);

// The same into the parts of a reader, for an owner that needs the file's bytes only while
// they load and so holds `buffer` no longer than that.
LoadResult LoadQuizFile(std::FILE* file, const PasswordGateFunction& gate, QuizFileBuffer& buffer,
                        CardStore& cards, char (&title)[kTextBytes]);

// Whether the line that begins at `position` of `buffer` is longer than kMaxLineBytes, so
// that the line reader takes its rest as the next line.
bool BeginsLineLongerThanLimit(const QuizFileBuffer& buffer, std::size_t position);

// Turns the line pairs of `buffer` from `position` on into cards of `cards` at slots base,
// base + 1, ..., read in the order and the conversion that `header` gives, and returns the
// number of complete pairs. Stops when the tables are full. An observer hears of every
// line read and of where the reading stopped.
int LoadCardPairs(const QuizFileBuffer& buffer, const QuizHeader& header, CardStore& cards,
                  std::size_t position, int base, PairLoadReport* report = nullptr,
                  QuizReadObserver* observer = nullptr);
