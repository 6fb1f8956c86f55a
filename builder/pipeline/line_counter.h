// Line and column numbers of byte offsets in a text, as an editor counts them.
#pragma once

#include <cstddef>

struct TextPlace {
    std::size_t line = 1;       // 1-based; a line ends at LF
    std::size_t column = 1;     // 1-based byte column
    std::size_t lineStart = 0;  // offset of the line's first byte
};

// Walks forward only: each offset asked for must not lie before the previous one, so a
// whole file costs one pass however often it is asked.
class LineCounter {
  public:
    // `firstLineStart` skips a byte order mark: column 1 of line 1 is the byte after it.
    LineCounter(const char* text, std::size_t firstLineStart)
        : text_(text), scanned_(firstLineStart), lineStart_(firstLineStart) {}

    TextPlace At(std::size_t offset);

    // Tells the counter of a line feed at `offset` that it would otherwise search for.
    void LineFeedAt(std::size_t offset) {
        if (offset >= scanned_) {
            ++line_;
            scanned_ = lineStart_ = offset + 1;
        }
    }

  private:
    const char* text_;
    std::size_t scanned_;  // line feeds before this offset are counted
    std::size_t line_ = 1;
    std::size_t lineStart_;
};
