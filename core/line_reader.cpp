#include "core/line_reader.h"

#include <cstring>

#include "core/quiz_limits.h"

bool LineFromTerminators(const char* source, std::size_t available, std::size_t lineFeed,
                         LineSpan& span) {
    span.continues = false;
    std::size_t length = available;  // bytes of the line itself
    std::size_t step = available;    // bytes stepped over before looking at the next one
    if (lineFeed < available) {
        length = lineFeed;
        step = length + 1;
        if (length > 0 && source[length - 1] == '\r') {
            --length;
        }
    } else if (available == kMaxLineBytes) {
        const char next = source[kMaxLineBytes];
        if (source[kMaxLineBytes - 1] == '\r' && next == '\n') {
            // A CR LF that straddles the 255-byte limit still ends the line.
            length = kMaxLineBytes - 1;
            step = kMaxLineBytes + 1;
        } else if (next == '\n') {
            // A line of exactly 255 bytes takes its terminator with it: the writers produce
            // such lines (texts cut to 255 bytes), and an empty line after them would
            // shift every later card.
            step = kMaxLineBytes + 1;
        } else if (next == '\r' && source[kMaxLineBytes + 1] == '\n') {
            step = kMaxLineBytes + 2;
        } else {
            span.continues = next != '\0';
        }
    }
    if (step == 0) {
        span = {};
        return false;
    }
    span.length = length;
    // A line that runs into the end of the text steps one byte further, onto the second
    // of the two NUL bytes, so that the next call reports the end.
    span.consumed = source[step] == '\0' ? step + 1 : step;
    return true;
}

bool LocateLine(const char* source, LineSpan& span) {
    // The library scans are vectorised; a byte-by-byte loop would dominate loading.
    const std::size_t available = strnlen(source, kMaxLineBytes);
    const void* lineFeed = std::memchr(source, '\n', available);
    return LineFromTerminators(
        source, available,
        lineFeed ? static_cast<std::size_t>(static_cast<const char*>(lineFeed) - source)
                 : available,
        span);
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
