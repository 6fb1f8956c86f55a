/*
 * Measures the single white space character at either end of a UTF-8 text, so that a caller can
 * strip a whole run by repeating the call until it returns 0.
 */
#include "builder/exchange/unicode_space.h"

#include <array>

namespace {

constexpr std::array<std::string_view, 19> kWideSpaces = {
    "\xC2\x85",     "\xC2\xA0",     "\xE1\x9A\x80", "\xE2\x80\x80", "\xE2\x80\x81",
    "\xE2\x80\x82", "\xE2\x80\x83", "\xE2\x80\x84", "\xE2\x80\x85", "\xE2\x80\x86",
    "\xE2\x80\x87", "\xE2\x80\x88", "\xE2\x80\x89", "\xE2\x80\x8A", "\xE2\x80\xA8",
    "\xE2\x80\xA9", "\xE2\x80\xAF", "\xE2\x81\x9F", "\xE3\x80\x80"};

// The range from '\t' to '\r' also takes in line feed, vertical tab and form feed.
bool IsAsciiSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r') || (c >= '\x1C' && c <= '\x1F');
}

}  // namespace

std::size_t LeadingSpaceLength(std::string_view text) {
    if (!text.empty() && IsAsciiSpace(text.front()))
        return 1;
    for (const std::string_view space : kWideSpaces) {
        if (text.starts_with(space))
            return space.size();
    }
    return 0;
}

std::size_t TrailingSpaceLength(std::string_view text) {
    if (!text.empty() && IsAsciiSpace(text.back()))
        return 1;
    // Each entry begins with a UTF-8 lead byte, so in valid text a match is a whole character.
    for (const std::string_view space : kWideSpaces) {
        if (text.ends_with(space))
            return space.size();
    }
    return 0;
}
