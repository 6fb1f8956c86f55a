// Reading the markup that authors and other flash-card programs put in card texts: tags,
// character references and the inline elements that the kit keeps.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The inline elements that a card may hold: b i u s em strong small mark sup sub br span
// ruby rt rp.
bool IsKeptCardElement(std::string_view name);

struct Tag {
    std::string name;  // lower case
    bool isEnd = false;
    std::size_t length = 0;  // bytes from '<' to '>' inclusive
};

// A start tag `<name ...>` or an end tag `</name>` at `text[at]` == '<'. Quoted
// attribute values may hold '>'. False for anything else, an unclosed tag included.
bool ReadTag(std::string_view text, std::size_t at, Tag& tag);

// A character reference at `text[at]` == '&': a named one that HTML knows, or a numeric
// one of a character that XML allows. Sets the character and the reference's length.
bool ReadReference(std::string_view text, std::size_t at, int& codePoint, std::size_t& length);

// Appends the UTF-8 form of a character that ReadReference gave.
void AppendCodePoint(std::string& out, int codePoint);
