#include "builder/markup/markup_scan.h"

#include <libxml/HTMLparser.h>
#include <libxml/chvalid.h>
#include <libxml/parserInternals.h>

#include <algorithm>
#include <array>

namespace {

constexpr std::array<std::string_view, 15> kKeptElements = {"b",      "i",     "u",    "s",   "em",
                                                            "strong", "small", "mark", "sup", "sub",
                                                            "br",     "span",  "ruby", "rt",  "rp"};

bool IsAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool IsAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}
bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

}  // namespace

bool IsKeptCardElement(std::string_view name) {
    return std::find(kKeptElements.begin(), kKeptElements.end(), name) != kKeptElements.end();
}

bool ReadTag(std::string_view text, std::size_t at, Tag& tag) {
    std::size_t i = at + 1;
    tag.isEnd = i < text.size() && text[i] == '/';
    if (tag.isEnd)
        ++i;
    if (i >= text.size() || !IsAsciiLetter(text[i]))
        return false;
    tag.name.clear();
    for (; i < text.size() && (IsAsciiLetter(text[i]) || IsAsciiDigit(text[i])); ++i)
        tag.name += static_cast<char>(text[i] | 0x20);
    if (tag.isEnd) {
        while (i < text.size() && IsSpace(text[i]))
            ++i;
    } else {
        if (i < text.size() && !IsSpace(text[i]) && text[i] != '/' && text[i] != '>')
            return false;
        while (i < text.size() && text[i] != '>') {
            if (text[i] == '"' || text[i] == '\'') {
                const std::size_t close = text.find(text[i], i + 1);
                if (close == std::string_view::npos)
                    return false;
                i = close;
            }
            ++i;
        }
    }
    if (i >= text.size() || text[i] != '>')
        return false;
    tag.length = i + 1 - at;
    return true;
}

bool ReadReference(std::string_view text, std::size_t at, int& codePoint, std::size_t& length) {
    const std::size_t semicolon = text.find(';', at + 1);
    if (semicolon == std::string_view::npos || semicolon - at > 33)
        return false;
    const std::string_view body = text.substr(at + 1, semicolon - at - 1);
    if (body.empty())
        return false;
    length = semicolon + 1 - at;
    if (body.front() == '#') {
        const bool hex = body.size() > 1 && (body[1] == 'x' || body[1] == 'X');
        const std::string_view digits = body.substr(hex ? 2 : 1);
        if (digits.empty() || digits.size() > 7)
            return false;
        long value = 0;
        for (const char c : digits) {
            int digit = -1;
            if (IsAsciiDigit(c))
                digit = c - '0';
            else if (hex && ((c | 0x20) >= 'a' && (c | 0x20) <= 'f'))
                digit = (c | 0x20) - 'a' + 10;
            if (digit < 0)
                return false;
            value = value * (hex ? 16 : 10) + digit;
        }
        if (value > 0x10FFFF || !xmlIsCharQ(value))
            return false;
        codePoint = static_cast<int>(value);
        return true;
    }
    if (!std::all_of(body.begin(), body.end(),
                     [](char c) { return IsAsciiLetter(c) || IsAsciiDigit(c); }))
        return false;
    const std::string name(body);
    const htmlEntityDesc* entity = htmlEntityLookup(reinterpret_cast<const xmlChar*>(name.c_str()));
    if (entity == nullptr)
        return false;
    codePoint = static_cast<int>(entity->value);
    return true;
}

void AppendCodePoint(std::string& out, int codePoint) {
    xmlChar bytes[8];
    const int length = xmlCopyCharMultiByte(bytes, codePoint);
    out.append(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(length));
}
