#include "builder/card_markup.h"

#include <libxml/chvalid.h>
#include <libxml/parserInternals.h>

#include <algorithm>
#include <vector>

#include "builder/markup_scan.h"
#include "core/utf8_validation.h"

namespace {

constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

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
        if (text[at] == '<' && ReadTag(text, at, tag) && IsKeptCardElement(tag.name)) {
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
