// Whether bytes are well-formed UTF-8.
#pragma once

#include <cstddef>
#include <string_view>

// The offset of the first byte that does not begin a well-formed UTF-8 character
// (overlong forms, surrogates and values above U+10FFFF are not), or npos when all are.
std::size_t FirstInvalidUtf8Byte(std::string_view text);
