#include "line_reader.h"

#include <cstring>

#include "quiz_limits.h"

bool LocateLine(const char* source, LineSpan& span) {
    // The library scans are vectorised; the loader calls this once per line of a file
    // of up to 1.5 MB, so a byte-by-byte loop would dominate the loading time.
    const std::size_t available = strnlen(source, kMaxLineBytes);
    std::size_t length = available;  // bytes of the line itself
    std::size_t step = available;    // bytes stepped over before looking at the next one
    if (const void* lineFeed = std::memchr(source, '\n', available)) {
        length = static_cast<std::size_t>(static_cast<const char*>(lineFeed) - source);
        step = length + 1;
        if (length > 0 && source[length - 1] == '\r') {
            --length;
        }
    } else if (available == kMaxLineBytes && source[kMaxLineBytes - 1] == '\r' &&
               source[kMaxLineBytes] == '\n') {
        // A CR LF that straddles the 255-byte limit still ends the line.
        length = kMaxLineBytes - 1;
        step = kMaxLineBytes + 1;
    }

    if (step == 0) {
        span = {0, 0};
        return false;
    }
    span.length = length;
    // A line that runs into the end of the text steps one byte further, onto the second
    // of the two NUL bytes, so that the next call reports the end.
    span.consumed = source[step] == '\0' ? step + 1 : step;
    return true;
}

int ReadLine(const char* source, char* destination, std::size_t& consumed) {
    LineSpan span;
    if (!LocateLine(source, span)) {
        consumed = 0;
        return 1;
    }
    std::memcpy(destination, source, span.length);
    destination[span.length] = '\0';
    consumed = span.consumed;
    return 0;
}
