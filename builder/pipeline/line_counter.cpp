/*
 * Each search for line feeds resumes where the last one stopped.
 */
#include "builder/pipeline/line_counter.h"

#include <cstring>

TextPlace LineCounter::At(std::size_t offset) {
    while (scanned_ < offset) {
        const void* found = std::memchr(text_ + scanned_, '\n', offset - scanned_);
        if (found == nullptr) {
            scanned_ = offset;
            break;
        }
        scanned_ = static_cast<std::size_t>(static_cast<const char*>(found) - text_) + 1;
        ++line_;
        lineStart_ = scanned_;
    }
    return {line_, offset - lineStart_ + 1, lineStart_};
}
