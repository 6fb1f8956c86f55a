// The header line of a quiz file: question-first mark, kind mark and title.
#pragma once

#include <string_view>

#include "core/text_convert.h"

inline constexpr char kScrambledMark = '*';
inline constexpr char kUtf8Mark = 'U';

struct QuizHeader {
    bool questionFirst = false;  // "QA" at bytes 0 and 1
    char kindMark = '\0';        // byte 2, or '\0' when the line is shorter
    std::string_view title;      // bytes 4 to the end, raw (not converted)
    // How this file's lines (the title among them) become stored text.
    LineConversion conversion = LineConversion::kFromAnsi;
    bool scrambled() const { return kindMark == kScrambledMark; }
};

// Decodes a header line as ReadLine returns it, the conversion of its file's lines included.
QuizHeader ReadQuizHeader(const char* line);
