/*
 * Alternates between copying a valid stretch and writing U+FFFD for the ill-formed sequence behind
 * it, until the search finds no more.
 */
#include "core/utf8_repair.h"

#include <cstring>

#include "core/utf8_validation.h"

std::size_t RepairUtf8(std::string_view text, char* out) {
    static constexpr char kReplacement[3] = {'\xEF', '\xBF', '\xBD'};
    std::size_t written = 0;
    std::size_t from = 0;
    for (;;) {
        const InvalidUtf8 invalid = FindInvalidUtf8(text, from);
        const std::size_t validEnd =
            invalid.offset == std::string_view::npos ? text.size() : invalid.offset;
        std::memcpy(out + written, text.data() + from, validEnd - from);
        written += validEnd - from;
        if (invalid.offset == std::string_view::npos)
            return written;
        std::memcpy(out + written, kReplacement, sizeof kReplacement);
        written += sizeof kReplacement;
        // The bytes 41 E2 82 42 give offset 1 and length 2, so copying resumes at 3.
        from = invalid.offset + invalid.length;
    }
}
