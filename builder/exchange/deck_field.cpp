#include "builder/exchange/deck_field.h"

#include <array>

#include "builder/render/markup_scan.h"

namespace {

constexpr std::string_view kLineBreak = "<br>";

// The bytes of the line break at `at` (CR LF, LF or CR), or 0.
std::size_t LineBreakLength(std::string_view text, std::size_t at) {
    if (text[at] == '\n')
        return 1;
    if (text[at] == '\r')
        return at + 1 < text.size() && text[at + 1] == '\n' ? 2 : 1;
    return 0;
}

bool EndsWithLineBreak(const std::string& text) {
    return text.ends_with(kLineBreak);
}

bool StartsBlock(std::string_view name) {
    constexpr std::array<std::string_view, 4> kBlocks = {"div", "p", "li", "tr"};
    for (const std::string_view block : kBlocks) {
        if (name == block)
            return true;
    }
    return false;
}

// Case-insensitive search for an ASCII needle.
std::size_t FindIgnoringCase(std::string_view text, std::string_view needle, std::size_t from) {
    for (std::size_t at = from; at + needle.size() <= text.size(); ++at) {
        std::size_t i = 0;
        while (i < needle.size() && (text[at + i] | 0x20) == needle[i])
            ++i;
        if (i == needle.size())
            return at;
    }
    return std::string_view::npos;
}

// How many bytes of `field` at `at` a tag, comment or media reference takes, with what it
// leaves in `out`; 0 when none starts there.
std::size_t ConvertMarkupAt(std::string_view field, std::size_t at, std::string& out) {
    if (field.substr(at).starts_with("<!--")) {
        const std::size_t close = field.find("-->", at + 4);
        return close == std::string_view::npos ? field.size() - at : close + 3 - at;
    }
    if (field.substr(at).starts_with("[sound:")) {
        const std::size_t close = field.find(']', at);
        return close == std::string_view::npos ? 0 : close + 1 - at;
    }
    Tag tag;
    if (field[at] != '<' || !ReadTag(field, at, tag))
        return 0;
    if (tag.name == "br") {
        if (!tag.isEnd)
            out += kLineBreak;
    } else if (IsKeptCardElement(tag.name)) {
        out += tag.isEnd ? "</" : "<";
        out += tag.name;
        out += '>';
    } else if (!tag.isEnd && (tag.name == "script" || tag.name == "style")) {
        const std::string closing = "</" + tag.name;
        const std::size_t close = FindIgnoringCase(field, closing, at + tag.length);
        if (close == std::string_view::npos)
            return field.size() - at;
        Tag end;
        return ReadTag(field, close, end) ? close + end.length - at : close + closing.size() - at;
    } else if (!tag.isEnd && StartsBlock(tag.name) && !out.empty() && !EndsWithLineBreak(out)) {
        out += kLineBreak;
    }
    return tag.length;
}

}  // namespace

std::string DeckFieldToCardText(std::string_view field, bool html) {
    std::string out;
    out.reserve(field.size());
    std::size_t at = 0;
    while (at < field.size()) {
        if (const std::size_t lineBreak = LineBreakLength(field, at); lineBreak > 0) {
            out += kLineBreak;
            at += lineBreak;
            continue;
        }
        if (html) {
            if (const std::size_t taken = ConvertMarkupAt(field, at, out); taken > 0) {
                at += taken;
                continue;
            }
            int codePoint = 0;
            std::size_t length = 0;
            if (field[at] == '&' && ReadReference(field, at, codePoint, length)) {
                if (codePoint == '\n' || codePoint == '\r')
                    out += kLineBreak;
                else
                    AppendCodePoint(out, codePoint);
                at += length;
                continue;
            }
        }
        out += field[at];
        ++at;
    }
    return out;
}

std::string CardTextWithoutMarkup(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t at = 0;
    Tag tag;
    while (at < text.size()) {
        int codePoint = 0;
        std::size_t length = 0;
        if (text[at] == '<' && ReadTag(text, at, tag)) {
            if (tag.name == "br")
                out += ' ';
            at += tag.length;
        } else if (text[at] == '&' && ReadReference(text, at, codePoint, length)) {
            AppendCodePoint(out, codePoint);
            at += length;
        } else {
            out += text[at];
            ++at;
        }
    }
    return out;
}
