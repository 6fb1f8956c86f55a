#include "builder/card_markup.h"

#include <libxml/HTMLparser.h>
#include <libxml/chvalid.h>
#include <libxml/parserInternals.h>

#include <algorithm>
#include <array>
#include <vector>

#include "core/utf8_validation.h"

namespace {

constexpr std::array<std::string_view, 15> kKeptElements = {"b",      "i",     "u",    "s",   "em",
                                                            "strong", "small", "mark", "sup", "sub",
                                                            "br",     "span",  "ruby", "rt",  "rp"};

constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

bool IsKept(std::string_view name) {
    return std::find(kKeptElements.begin(), kKeptElements.end(), name) != kKeptElements.end();
}

bool IsAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool IsAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}
bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

void AppendCodePoint(std::string& out, int codePoint) {
    xmlChar bytes[8];
    const int length = xmlCopyCharMultiByte(bytes, codePoint);
    out.append(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(length));
}

// The text with every sequence that is not UTF-8, and every character that XML 1.0
// does not allow, replaced by U+FFFD: one per offending byte. libxml2's own UTF-8 reader
// takes stray continuation bytes and overlong forms for characters, so it only decodes
// what the strict finder has passed.
std::string XmlCharactersOnly(std::string_view text) {
    std::string clean;
    clean.reserve(text.size());
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    std::size_t at = 0;
    while (at < text.size()) {
        const InvalidUtf8 invalid = FindInvalidUtf8(text, at);
        const std::size_t validEnd = std::min(invalid.offset, text.size());
        while (at < validEnd) {
            int length = static_cast<int>(validEnd - at);
            const int codePoint = xmlGetUTF8Char(bytes + at, &length);
            if (codePoint < 0 || length < 1)
                length = 1;  // never on well-formed text; a byte at a time all the same
            if (codePoint >= 0 && xmlIsCharQ(codePoint)) {
                clean.append(text.substr(at, static_cast<std::size_t>(length)));
            } else {
                for (int i = 0; i < length; ++i)
                    clean += kReplacementCharacter;
            }
            at += static_cast<std::size_t>(length);
        }
        for (std::size_t i = 0; at < text.size() && i < invalid.length; ++i, ++at)
            clean += kReplacementCharacter;
    }
    return clean;
}

struct Tag {
    std::string name;  // lower case
    bool isEnd = false;
    std::size_t length = 0;  // bytes from '<' to '>' inclusive
};

// A start tag `<name ...>` or an end tag `</name>` at `text[at]` == '<'. Quoted
// attribute values may hold '>'. False for anything else, an unclosed tag included.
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

// A character reference at `text[at]` == '&': a named one that HTML knows, or a numeric
// one of a character that XML allows. Sets the character and the reference's length.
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

// The elements open so far, and the rules that keep their nesting valid.
class OpenElements {
  public:
    explicit OpenElements(XmlWriter& writer) : writer_(writer) {}

    // False when the element cannot stand here: it is then shown as typed text.
    bool Open(const std::string& name) {
        if (name == "br") {
            writer_.Raw("<br/>");
            return true;
        }
        if (name == "rt" || name == "rp") {
            // As in HTML, a new annotation ends the one before it.
            if (!open_.empty() && (open_.back() == "rt" || open_.back() == "rp"))
                CloseTop();
            if (open_.empty() || open_.back() != "ruby")
                return false;
        }
        writer_.Open(name);
        open_.push_back(name);
        return true;
    }

    // Closes the innermost open element of that name and every element inside it; an
    // end tag that closes nothing is dropped.
    void Close(const std::string& name) {
        const auto found = std::find(open_.rbegin(), open_.rend(), name);
        if (found == open_.rend())
            return;
        const std::size_t keep = static_cast<std::size_t>(open_.rend() - found) - 1;
        while (open_.size() > keep)
            CloseTop();
    }

    void CloseAll() {
        while (!open_.empty())
            CloseTop();
    }

  private:
    void CloseTop() {
        writer_.Close(open_.back());
        open_.pop_back();
    }

    XmlWriter& writer_;
    std::vector<std::string> open_;
};

}  // namespace

void WriteCardXhtml(XmlWriter& writer, std::string_view cardText) {
    const std::string text = XmlCharactersOnly(cardText);
    OpenElements elements(writer);
    Tag tag;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t special = text.find_first_of("<&", at);
        if (special != at) {
            writer.Text(std::string_view(text).substr(at, special - at));
            if (special == std::string::npos)
                break;
            at = special;
        }
        if (text[at] == '<' && ReadTag(text, at, tag) && IsKept(tag.name)) {
            const std::string_view typed = std::string_view(text).substr(at, tag.length);
            if (tag.isEnd)
                elements.Close(tag.name);
            else if (!elements.Open(tag.name))
                writer.Text(typed);
            at += tag.length;
            continue;
        }
        int codePoint = 0;
        std::size_t length = 0;
        if (text[at] == '&' && ReadReference(text, at, codePoint, length)) {
            std::string character;
            AppendCodePoint(character, codePoint);
            writer.Text(character);
            at += length;
            continue;
        }
        writer.Text(std::string_view(text).substr(at, 1));
        ++at;
    }
    elements.CloseAll();
}

std::string CardXhtml(std::string_view cardText) {
    std::string xhtml;
    XmlWriter writer(xhtml);
    WriteCardXhtml(writer, cardText);
    return xhtml;
}
