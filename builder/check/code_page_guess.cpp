#include "builder/check/code_page_guess.h"

#include <cstdint>

#include "platform/code_page.h"

namespace {

// The legacy code pages that desktops use, the Western one first: of two that read a text
// equally well, the earlier is told.
constexpr std::string_view kCommonCodePages[] = {
    "CP1252", "CP1250", "CP1251", "CP1253", "CP1254", "CP1257", "CP932",
    "CP936",  "CP949",  "CP950",  "CP874",  "CP1255", "CP1256", "CP1258",
};

// A text must read at least this many times better, and the one in force be garbled in at
// least this many places, for a file to be told it was written in another code page.
constexpr std::size_t kFarBetter = 4;
constexpr std::size_t kFewestGarbledPlaces = 3;

enum class Script { kNone, kLatin, kGreek, kCyrillic, kHebrew, kArabic, kThai, kHangul, kCjk };

Script ScriptOf(std::uint32_t c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
        (c >= 0xC0 && c <= 0x24F && c != 0xD7 && c != 0xF7) || (c >= 0x1E00 && c <= 0x1EFF))
        return Script::kLatin;
    if (c >= 0x370 && c <= 0x3FF)
        return Script::kGreek;
    if (c >= 0x400 && c <= 0x52F)
        return Script::kCyrillic;
    if (c >= 0x590 && c <= 0x5FF)
        return Script::kHebrew;
    if ((c >= 0x600 && c <= 0x6FF) || (c >= 0xFB50 && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF))
        return Script::kArabic;
    if (c >= 0xE00 && c <= 0xE7F)
        return Script::kThai;
    if ((c >= 0x1100 && c <= 0x11FF) || (c >= 0x3130 && c <= 0x318F) ||
        (c >= 0xAC00 && c <= 0xD7AF))
        return Script::kHangul;
    // Kana and ideographs are written together: one script here.
    if ((c >= 0x3040 && c <= 0x30FF) || (c >= 0x3400 && c <= 0x4DBF) ||
        (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) ||
        (c >= 0xFF66 && c <= 0xFF9F))
        return Script::kCjk;
    return Script::kNone;
}

bool IsGarbledCharacter(std::uint32_t c) {
    return c == 0xFFFD || (c >= 0x80 && c <= 0x9F) || (c >= 0xE000 && c <= 0xF8FF);
}

// The code point at `at` of valid UTF-8 (a decoder's output), and its length.
std::uint32_t CodePointAt(std::string_view text, std::size_t at, std::size_t& length) {
    const auto byte = [&](std::size_t i) {
        return at + i < text.size() ? static_cast<unsigned char>(text[at + i]) & 0x3Fu : 0u;
    };
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80) {
        length = 1;
        return lead;
    }
    if (lead < 0xE0) {
        length = 2;
        return ((lead & 0x1Fu) << 6) | byte(1);
    }
    if (lead < 0xF0) {
        length = 3;
        return ((lead & 0x0Fu) << 12) | (byte(1) << 6) | byte(2);
    }
    length = 4;
    return ((lead & 0x07u) << 18) | (byte(1) << 12) | (byte(2) << 6) | byte(3);
}

}  // namespace

std::size_t GarbleScore(std::string_view utf8) {
    std::size_t score = 0;
    Script previous = Script::kNone;
    for (std::size_t at = 0; at < utf8.size();) {
        std::size_t length = 1;
        const std::uint32_t c = CodePointAt(utf8, at, length);
        at += length;
        if (IsGarbledCharacter(c))
            ++score;
        const Script script = ScriptOf(c);
        if (script != Script::kNone && previous != Script::kNone && script != previous)
            ++score;
        previous = script;
    }
    return score;
}

std::string BetterCodePage(std::string_view text, std::string_view inForce) {
    std::string decoded;
    const std::size_t undecoded = platform::DecodeFromCodePage(inForce, text, decoded);
    if (undecoded == 0 || undecoded == std::string_view::npos)
        return {};
    const std::size_t current = GarbleScore(decoded);
    if (current < kFewestGarbledPlaces)
        return {};
    std::string best;
    std::size_t bestScore = current;
    for (const std::string_view candidate : kCommonCodePages) {
        if (candidate == inForce || platform::DecodeFromCodePage(candidate, text, decoded) != 0)
            continue;
        if (const std::size_t score = GarbleScore(decoded);
            score * kFarBetter <= current && score < bestScore) {
            best = candidate;
            bestScore = score;
        }
    }
    return best;
}

std::string CodePageSetting(std::string_view codePage) {
    return std::string(codePage.starts_with("CP") ? codePage.substr(2) : codePage);
}
