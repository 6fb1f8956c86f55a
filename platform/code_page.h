// The legacy "ANSI" code page of quiz files and passwords, and the text conversions
// between it, UTF-8 and UTF-16. Invalid input never fails a conversion: it becomes
// U+FFFD (or '?' where the target is the legacy code page).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace platform {

// iconv name of a code page setting such as "CP932", "932", "1252" or "windows-1251".
std::string IconvNameForCodePage(std::string_view setting);

// The code page that a locale name ("ja_JP.UTF-8", "de_DE", "C") implies, the way the
// desktop derives its ANSI code page from the user's language.
std::string CodePageForLocale(std::string_view localeName);

// SQA_CODEPAGE when set, otherwise the code page of the locale in LC_ALL, LC_CTYPE or LANG.
std::string CodePageFromEnvironment();

// The code page of the locale in LC_ALL, LC_CTYPE or LANG, whatever SQA_CODEPAGE says.
std::string CodePageFromLocaleEnvironment();

// Empty when the code page in force is one that iconv can convert from and to; otherwise
// one sentence that names the setting it came from (SQA_CODEPAGE and its value) and says
// that this system does not know it. Every conversion from or to an unknown code page
// gives empty text, so no text should be converted then.
std::string UnknownCodePageMessage();

// The code page in force; chosen from the environment on first use.
const std::string& AnsiCodePage();

// Replaces the code page in force (tests, and programs that take it from elsewhere).
void SetAnsiCodePage(std::string_view setting);

// Each conversion replaces the contents of `out`.
void ConvertAnsiToUtf8(std::string_view ansi, std::string& out);
void ConvertUtf8ToUtf16(std::string_view utf8, std::u16string& out);

// Converts UTF-16 into the code page: false (and `out` empty) when a character has no
// place in the code page or the code page is unknown.
bool ConvertUtf16ToAnsiExactly(std::u16string_view utf16, std::string& out);

// One ANSI byte never needs more than three UTF-8 bytes (a replacement character is three).
inline constexpr std::size_t kMaxUtf8BytesPerAnsiByte = 3;

// Converts into `out`, which holds at least kMaxUtf8BytesPerAnsiByte * ansi.size() bytes,
// and returns the number of bytes written (no terminator). For the loader's hot path.
std::size_t ConvertAnsiToUtf8(std::string_view ansi, char* out);

// Where the run of ASCII bytes (below 0x80) that starts at `from` ends; word by word.
inline std::size_t AsciiRunEnd(std::string_view text, std::size_t from) {
    constexpr std::uint64_t kHighBits = 0x8080808080808080u;
    std::size_t i = from;
    for (std::uint64_t word = 0; i + sizeof word <= text.size(); i += sizeof word) {
        std::memcpy(&word, text.data() + i, sizeof word);
        if ((word & kHighBits) != 0) {
            break;
        }
    }
    while (i < text.size() && static_cast<unsigned char>(text[i]) < 0x80) {
        ++i;
    }
    return i;
}

// `text` decoded from `codePage` (an iconv name, whatever code page is in force) into
// `out` as UTF-8, each byte it cannot decode as U+FFFD; returns how many those were, or
// npos (and `out` empty) when this system does not know the code page.
std::size_t DecodeFromCodePage(std::string_view codePage, std::string_view text, std::string& out);

// The first byte at or after `from` that the code page in force cannot decode (one that a
// conversion turns into U+FFFD), or npos when there is none.
std::size_t FindUndecodableAnsiByte(std::string_view ansi, std::size_t from = 0);

}  // namespace platform
