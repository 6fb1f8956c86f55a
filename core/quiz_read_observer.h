// What a reader of quiz text met, line by line, for a caller that wants to tell the author
// (the builder's check). Readers take an optional observer; without one they pay nothing.
#pragma once

#include <cstddef>

enum class LineRole {
    kHeader,
    kPassword,
    kCardFirst,   // the first line of a pair: the question in a question-first file
    kCardSecond,  // the line that completes the pair
};

// One line as the reader took it. Offsets are into the text being read.
struct LineRead {
    LineRole role = LineRole::kHeader;
    int slot = -1;                    // card lines: the slot the text went to
    std::size_t start = 0;            // offset of the line's first byte
    std::size_t length = 0;           // bytes of the line, terminator excluded
    std::size_t consumed = 0;         // bytes stepped over to reach the next line
    std::size_t keptLength = 0;       // card lines: bytes before a lone CR, which a card keeps
    std::size_t convertedLength = 0;  // card lines: UTF-8 bytes of the kept bytes
    std::size_t storedLength = 0;     // card lines: bytes stored, after the cut to a slot
};

class QuizReadObserver {
  public:
    virtual ~QuizReadObserver() = default;
    virtual void OnLine(const LineRead& line) = 0;
    // The text ends at `position`: the end of the data, or a NUL byte where a line would begin.
    virtual void OnTextEnd(std::size_t position) = 0;
    // The card tables are full: the line at `position` and everything after it are left.
    virtual void OnCardLimit(std::size_t position) = 0;
};
