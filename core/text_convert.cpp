#include "core/text_convert.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/quiz_limits.h"
#include "core/utf8_repair.h"
#include "platform/code_page.h"

int g_convertAnsi = 1;
int g_repairUtf8 = 0;
char16_t g_displayText[kDisplayUnits];

namespace {

// Reused between calls: loading converts thousands of lines and should not allocate
// for each of them.
std::string& ConversionScratch() {
    static std::string scratch;
    return scratch;
}

}  // namespace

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

bool StoredLinesAreConverted() {
    return g_convertAnsi == 1 || g_repairUtf8 == 1;
}

std::size_t ConvertStoredLine(std::string_view line, char* out) {
    return g_convertAnsi == 1 ? platform::ConvertAnsiToUtf8(line, out) : RepairUtf8(line, out);
}

void CopyLineToUtf8(const char* line, char* destination) {
    // strlen and memchr are vectorised; strcspn is not and showed in the loading profile.
    std::size_t length = std::strlen(line);
    for (const char terminator : {'\r', '\n'}) {
        if (const void* found = std::memchr(line, terminator, length)) {
            length = static_cast<std::size_t>(static_cast<const char*>(found) - line);
        }
    }
    const std::size_t copied = std::min(length, kLineBufferBytes - 1);
    std::memmove(destination, line, copied);
    destination[copied] = '\0';
    if (!StoredLinesAreConverted()) {
        return;
    }
    std::string& utf8 = ConversionScratch();
    utf8.resize(copied * kMaxConvertedBytesPerByte);
    utf8.resize(ConvertStoredLine(std::string_view(destination, copied), utf8.data()));
    const std::size_t converted = Utf8PrefixLength(utf8, kLineBufferBytes - 1);
    std::memcpy(destination, utf8.data(), converted);
    destination[converted] = '\0';
}

void Utf8ToDisplay(const char* text) {
    static std::u16string utf16;
    platform::ConvertUtf8ToUtf16(text, utf16);
    std::size_t units = std::min(utf16.size(), kDisplayUnits - 1);
    if (units < utf16.size() && units > 0 && utf16[units - 1] >= 0xD800 &&
        utf16[units - 1] <= 0xDBFF) {
        --units;  // keep a surrogate pair whole or leave it out
    }
    std::fill(std::begin(g_displayText), std::end(g_displayText), u'\0');
    std::copy_n(utf16.begin(), units, g_displayText);
}
