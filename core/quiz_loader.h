// Reading a quiz file into the card store.
#pragma once

#include <cstddef>
#include <cstdio>
#include <functional>

#include "core/card_store.h"
#include "core/quiz_header.h"
#include "core/quiz_limits.h"
#include "core/quiz_read_observer.h"

// The quiz file being read, followed by two NUL bytes that end its text.
extern char g_fileBuffer[kFileBufferBytes];
// The viewer's quiz title, UTF-8.
extern char g_quizTitle[kTextBytes];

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

// The start of a quiz text in g_fileBuffer: its decoded header, where the header line
// begins (after a byte order mark) and where line 2 begins.
struct QuizStart {
    QuizHeader header;
    std::size_t headerStart = 0;
    std::size_t position = 0;
    char headerLine[kLineBufferBytes] = {};  // the header's title points into this
};

// Reads the whole of an open file into g_fileBuffer, ends it with two NUL bytes and
// closes the file. Returns kLoaded, kTooLarge or kReadFailed; `length` gets the size.
LoadResult ReadQuizFileIntoBuffer(std::FILE* file, std::size_t& length);

// Skips a byte order mark, reads and decodes the header line (setting g_convertAnsi).
void ReadQuizStart(QuizStart& start);

// Loads the viewer's quiz: title, password gate, cards. Closes the file.
LoadResult LoadQuizFile(std::FILE* file, const PasswordGateFunction& gate);

// Whether the line that begins at `position` of g_fileBuffer is longer than kMaxLineBytes,
// so that the line reader takes its rest as the next line.
bool BeginsLineLongerThanLimit(std::size_t position);

// Turns the line pairs from `position` on into cards of `cards` at slots base, base + 1, ... and
// returns the number of complete pairs. Stops when the tables are full. An observer hears
// of every line read and of where the reading stopped.
int LoadCardPairs(CardStore& cards, std::size_t position, bool questionFirst, int base,
                  PairLoadReport* report = nullptr, QuizReadObserver* observer = nullptr);
