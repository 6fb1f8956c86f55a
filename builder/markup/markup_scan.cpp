/*
 * Reads tags and character references out of a text by position. Read checks a tag's shape byte by
 * byte and, for a start tag, lets CloseFrom find the closing bracket past quoted values.
 * closeFrom_ and bytesWalked_ carry over from one Read to the next, so a reader serves a single
 * text. ReadReference gets a code point from digits or from libxml2's entity table, and
 * AppendCodePoint writes one as UTF-8.
 */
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

bool IsTagNameCharacter(char c) {
    return IsAsciiLetter(c) || IsAsciiDigit(c);
}

// On false, `tag` may already be partly overwritten: its fields count only after true.
bool TagReader::Read(std::size_t at, Tag& tag) {
    if (at >= text_.size() || text_[at] != '<')
        return false;
    std::size_t i = at + 1;
    tag.isEnd = i < text_.size() && text_[i] == '/';
    if (tag.isEnd)
        ++i;
    if (i >= text_.size() || !IsAsciiLetter(text_[i]))
        return false;
    tag.name.clear();
    // Setting bit 0x20 lowers a letter and leaves a digit alone, since 0x30 to 0x39 have that bit
    // already: H1 becomes h1.
    for (; i < text_.size() && IsTagNameCharacter(text_[i]); ++i)
        tag.name += static_cast<char>(text_[i] | 0x20);
    if (tag.isEnd) {
        while (i < text_.size() && IsSpace(text_[i]))
            ++i;
    } else {
        // The name must end at a space, a slash or the closing bracket, so a name with a hyphen or
        // colon is refused.
        if (i < text_.size() && !IsSpace(text_[i]) && text_[i] != '/' && text_[i] != '>')
            return false;
        i = CloseFrom(i);
    }
    // Also catches the npos of CloseFrom, which is larger than any text size.
    if (i >= text_.size() || text_[i] != '>')
        return false;
    tag.length = i + 1 - at;
    return true;
}

// The '>' that a start tag's walk from `from` ends at, quoted values skipped, or npos. The
// walk from a position always ends at the same place, so a walk that reaches a position
// another walk passed ends where that one did. The walks are remembered from the one on
// which they have stepped over more bytes than the text holds: the tags of most texts never
// do, and need no memory for it.
std::size_t TagReader::CloseFrom(std::size_t from) {
    constexpr std::size_t kWalkedBeforeRemembering = 64;
    constexpr std::size_t kUnknown = 0;
    // The offset of 2 keeps 0 and 1 free as marks: a bracket at position 7 is stored as 9.
    constexpr std::size_t kNoClose = 1;  // else: the '>' + 2
    walked_.clear();
    std::size_t i = from;
    std::size_t close = std::string_view::npos;
    while (i < text_.size()) {
        if (!closeFrom_.empty() && closeFrom_[i] != kUnknown) {
            close = closeFrom_[i] == kNoClose ? std::string_view::npos : closeFrom_[i] - 2;
            break;
        }
        if (!closeFrom_.empty())
            walked_.push_back(i);
        if (text_[i] == '>') {
            close = i;
            break;
        }
        if (text_[i] == '"' || text_[i] == '\'') {
            const std::size_t quoteEnd = text_.find(text_[i], i + 1);
            if (quoteEnd == std::string_view::npos) {
                i = text_.size();
                break;
            }
            // Only the opening quote joins walked_, not the bytes after it: a walk begun inside
            // the value would take the closing quote for an opening one and could end elsewhere.
            i = quoteEnd;
        }
        ++i;
    }
    bytesWalked_ += std::min(i, text_.size()) - from;
    if (closeFrom_.empty()) {
        // For a text of 100 bytes the table is made once the total passes 164. The walk that
        // crosses that mark is not itself recorded.
        if (bytesWalked_ > text_.size() + kWalkedBeforeRemembering)
            closeFrom_.assign(text_.size(), kUnknown);
    } else {
        const std::size_t remembered = close == std::string_view::npos ? kNoClose : close + 2;
        for (const std::size_t position : walked_)
            closeFrom_[position] = remembered;
    }
    return close;
}

bool ReadReference(std::string_view text, std::size_t at, int& codePoint, std::size_t& length) {
    const std::size_t semicolon = text.find(';', at + 1);
    // With the ampersand at 0, a semicolon at 33 still passes, so the body holds at most 32 bytes.
    if (semicolon == std::string_view::npos || semicolon - at > 33)
        return false;
    const std::string_view body = text.substr(at + 1, semicolon - at - 1);
    if (body.empty())
        return false;
    length = semicolon + 1 - at;
    if (body.front() == '#') {
        const bool hex = body.size() > 1 && (body[1] == 'x' || body[1] == 'X');
        const std::string_view digits = body.substr(hex ? 2 : 1);
        // Seven digits are enough for 1114111, the highest code point in decimal, and keep `value`
        // at 0xFFFFFFF or less, within a 32-bit long.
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
        // Refuses what XML forbids, such as 0 and the surrogates 0xD800 to 0xDFFF.
        if (value > 0x10FFFF || !xmlIsCharQ(value))
            return false;
        codePoint = static_cast<int>(value);
        return true;
    }
    if (!std::all_of(body.begin(), body.end(),
                     [](char c) { return IsAsciiLetter(c) || IsAsciiDigit(c); }))
        return false;
    // The lookup takes a NUL-terminated string, which a view into the text is not.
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
