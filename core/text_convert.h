// Text conversions of the quiz core: stored card texts are UTF-8, plain quiz files and
// passwords use the legacy ANSI code page, and the viewer's window shows UTF-16.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

#include "core/utf8_repair.h"
#include "platform/code_page.h"

// How the lines of one quiz file become stored text; the file's header decides it
// (ReadQuizHeader), and each file is read by its own.
enum class LineConversion {
    kFromAnsi,    // plain files: from the ANSI code page to UTF-8
    kRepairUtf8,  // files marked "U", written by hand: ill-formed UTF-8 becomes U+FFFD
    kNone,        // files that the builder scrambled: valid UTF-8, taken as they are
};

// The most UTF-16 units a shown text has, NUL included.
inline constexpr std::size_t kDisplayUnits = 256;

// The most bytes that ConvertStoredLine writes for one byte of its line.
inline constexpr std::size_t kMaxConvertedBytesPerByte =
    std::max(platform::kMaxUtf8BytesPerAnsiByte, kMaxRepairedBytesPerByte);

// Converts `line` as `conversion` says (from the ANSI code page, or repaired UTF-8; not
// kNone) into `out`, which holds at least kMaxConvertedBytesPerByte * line.size() bytes,
// and returns the number of bytes written (no terminator).
std::size_t ConvertStoredLine(LineConversion conversion, std::string_view line, char* out);

// Copies `line` into `destination` (kLineBufferBytes) up to its first NUL, LF or CR and,
// for kFromAnsi, replaces the copy by its UTF-8 conversion; for kRepairUtf8, by the copy
// with every ill-formed UTF-8 sequence replaced by U+FFFD.
void CopyLineToUtf8(const char* line, char* destination, LineConversion conversion);

// The UTF-16 text that the viewer shows for a UTF-8 text. A text of more than
// kDisplayUnits - 1 UTF-16 units is cut there, never between the two halves of a
// surrogate pair.
std::u16string Utf8ToDisplay(const char* text);

// The longest prefix of `text` of at most `limit` bytes that does not end inside a UTF-8
// character.
std::size_t Utf8PrefixLength(std::string_view text, std::size_t limit);
