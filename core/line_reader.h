// Splits quiz text into lines.
#pragma once

#include <cstddef>

// Reads the line that starts at `source` into `destination` (at least 256 bytes), without
// its terminator and NUL-terminated. A line ends at LF or CR LF, at a NUL byte, or after
// 255 bytes; a line of exactly 255 bytes takes its terminator with it, and the rest of a
// longer one is read as the next line. `consumed` receives how far to step to the next line.
// Returns 0 when a line was read and 1 at the end of the text (then `destination` is left as it
// was). The text must end with two NUL bytes.
int ReadLine(const char* source, char* destination, std::size_t& consumed);

// Where the line at `source` lies, by the rules of ReadLine, without copying it.
struct LineSpan {
    std::size_t length = 0;    // bytes of the line, terminator excluded
    std::size_t consumed = 0;  // how far to step to the next line
    bool continues = false;    // the line is longer than 255 bytes: the rest comes next
};
// false at the end of the text.
bool LocateLine(const char* source, LineSpan& span);

// The rules of LocateLine, for a caller that already knows `available` (the bytes before the
// first NUL, at most 255) and where the first LF lies (anything >= available: none within).
bool LineFromTerminators(const char* source, std::size_t available, std::size_t lineFeed,
                         LineSpan& span);
