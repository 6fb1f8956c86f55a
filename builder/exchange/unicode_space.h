// White space as Python's str.isspace sees it (Mnemosyne strips it), which holds all of
// Unicode's White_Space (Rust's split_whitespace, which splits Anki's tags): ASCII's, the
// separators from U+001C to U+001F, and the wide ones in UTF-8.
#pragma once

#include <cstddef>
#include <string_view>

// The bytes of the white space character that `text` starts with, or 0.
std::size_t LeadingSpaceLength(std::string_view text);

// The bytes of the white space character that ends `text`, or 0.
std::size_t TrailingSpaceLength(std::string_view text);
