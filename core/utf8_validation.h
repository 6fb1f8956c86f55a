// Finding the byte sequences of a text that are not UTF-8.
#pragma once

#include <cstddef>
#include <string_view>

struct InvalidUtf8 {
    std::size_t offset = std::string_view::npos;  // npos: the rest of the text is valid
    std::size_t length = 0;  // the longest start of a character that is there (at least 1)
};

// The first ill-formed sequence at or after `from`. Its length follows the usual rule for
// replacement characters: a lead byte and the continuation bytes that still fit it form one
// sequence, so a character cut short counts once, not once per byte.
InvalidUtf8 FindInvalidUtf8(std::string_view text, std::size_t from = 0);
