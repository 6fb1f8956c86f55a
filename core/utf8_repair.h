// Making a text that should be UTF-8 valid UTF-8.
#pragma once

#include <cstddef>
#include <string_view>

// A repaired text is at most this many times as long as the input: a byte that starts no
// valid character becomes U+FFFD, three bytes.
inline constexpr std::size_t kMaxRepairedBytesPerByte = 3;

// Copies `text` into `out` (at least kMaxRepairedBytesPerByte * text.size() bytes) with
// every ill-formed sequence, as FindInvalidUtf8 delimits it, replaced by U+FFFD, and returns
// the bytes written (no NUL).
std::size_t RepairUtf8(std::string_view text, char* out);
