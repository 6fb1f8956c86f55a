/*
 * Cuts and converts text at both ends of the quiz core: file lines go into fixed-size UTF-8
 * buffers, and stored text goes out as UTF-16. A line is first copied up to its end, then
 * converted in a buffer sized for the worst case and written back over the copy. Converted text
 * that is too long is cut between characters.
 */
#include "core/text_convert.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/quiz_limits.h"
#include "core/utf8_repair.h"
#include "platform/code_page.h"

// `text[length]` is the first byte left out, so a continuation byte there means that the cut
// splits a character: for "a" followed by C3 A9 and a limit of 2, the result is 1.
std::size_t Utf8PrefixLength(std::string_view text, std::size_t limit) {
    if (text.size() <= limit) {
        return text.size();
    }
    std::size_t length = limit;
    // Step back over continuation bytes (10xxxxxx) to the start of the cut character.
    while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) {
        --length;
    }
    return length;
}

std::size_t ConvertStoredLine(LineConversion conversion, std::string_view line, char* out) {
    return conversion == LineConversion::kFromAnsi ? platform::ConvertAnsiToUtf8(line, out)
                                                   : RepairUtf8(line, out);
}

void CopyLineToUtf8(const char* line, char* destination, LineConversion conversion) {
    // strlen and memchr are vectorised; strcspn is not and showed in the loading profile.
    std::size_t length = std::strlen(line);
    // The second search covers only what the first one left, so the earlier terminator wins: for
    // "ab\ncd\r" the length goes from 6 to 5 to 2.
    for (const char terminator : {'\r', '\n'}) {
        if (const void* found = std::memchr(line, terminator, length)) {
            length = static_cast<std::size_t>(static_cast<const char*>(found) - line);
        }
    }
    const std::size_t copied = std::min(length, kLineBufferBytes - 1);
    std::memmove(destination, line, copied);
    destination[copied] = '\0';
    if (conversion == LineConversion::kNone) {
        return;
    }
    char utf8[(kLineBufferBytes - 1) * kMaxConvertedBytesPerByte];
    const std::size_t utf8Length =
        ConvertStoredLine(conversion, std::string_view(destination, copied), utf8);
    const std::size_t converted =
        Utf8PrefixLength(std::string_view(utf8, utf8Length), kLineBufferBytes - 1);
    std::memcpy(destination, utf8, converted);
    destination[converted] = '\0';
}

std::u16string Utf8ToDisplay(const char* text) {
    std::u16string utf16;
    platform::ConvertUtf8ToUtf16(text, utf16);
    std::size_t units = std::min(utf16.size(), kDisplayUnits - 1);
    if (units < utf16.size() && units > 0 && utf16[units - 1] >= 0xD800 &&
        utf16[units - 1] <= 0xDBFF) {
        --units;  // keep a surrogate pair whole or leave it out
    }
    utf16.resize(units);
    return utf16;
}
