// The fixed sizes of the quiz data model. Every table and buffer of both programs is
// sized from these, and every write into them is bounded by them.
#pragma once

#include <cstddef>

inline constexpr int kMaxCards = 6001;          // slots in each card table
inline constexpr std::size_t kTextBytes = 256;  // one card text or title, NUL included
inline constexpr std::size_t kMaxTextLength = kTextBytes - 1;
inline constexpr std::size_t kFileBufferBytes = 1536256;  // one card table's size
// A quiz file must leave room for the two NUL bytes that end the text in the buffer.
inline constexpr std::size_t kMaxQuizFileBytes = kFileBufferBytes - 2;
inline constexpr std::size_t kLineBufferBytes = 1024;  // work buffers for one line
inline constexpr std::size_t kMaxLineBytes = 255;      // bytes the line reader takes as one line
