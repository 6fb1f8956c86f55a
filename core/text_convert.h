// Text conversions of the quiz core: stored card texts are UTF-8, plain quiz files and
// passwords use the legacy ANSI code page, and the viewer's window shows UTF-16.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string_view>

#include "core/utf8_repair.h"
#include "platform/code_page.h"

// 1 while stored lines are converted from the ANSI code page to UTF-8. Every decoded
// quiz header sets it for its own file.
extern int g_convertAnsi;

// 1 while stored lines are UTF-8 that may be ill-formed (files marked "U", written by
// hand), so that they are repaired as they are stored. Files that the builder scrambled
// hold valid UTF-8 and are taken as they are. Every decoded quiz header sets it.
extern int g_repairUtf8;

inline constexpr std::size_t kDisplayUnits = 256;
// The UTF-16 text of the last Utf8ToDisplay call, NUL-terminated.
extern char16_t g_displayText[kDisplayUnits];

// Whether stored lines are converted at all: g_convertAnsi or g_repairUtf8 is 1.
bool StoredLinesAreConverted();

// The most bytes that ConvertStoredLine writes for one byte of its line.
inline constexpr std::size_t kMaxConvertedBytesPerByte =
    std::max(platform::kMaxUtf8BytesPerAnsiByte, kMaxRepairedBytesPerByte);

// Converts `line` as the flags say (from the ANSI code page, or repaired UTF-8) into `out`,
// which holds at least kMaxConvertedBytesPerByte * line.size() bytes, and returns the
// number of bytes written (no terminator). Only while StoredLinesAreConverted().
std::size_t ConvertStoredLine(std::string_view line, char* out);

// Copies `line` into `destination` (kLineBufferBytes) up to its first NUL, LF or CR and,
// while g_convertAnsi is 1, replaces the copy by its UTF-8 conversion; while g_repairUtf8
// is 1, by the copy with every ill-formed UTF-8 sequence replaced by U+FFFD.
void CopyLineToUtf8(const char* line, char* destination);

// Converts UTF-8 into g_displayText. A text of more than 255 UTF-16 units is cut there,
// never between the two halves of a surrogate pair.
void Utf8ToDisplay(const char* text);

// The longest prefix of `text` of at most `limit` bytes that does not end inside a UTF-8
// character.
std::size_t Utf8PrefixLength(std::string_view text, std::size_t limit);
