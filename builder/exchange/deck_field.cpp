/*
 * Turns a field of another program's deck into one-line card text, and card text back into plain
 * text. DeckFieldToCardText walks the field once by byte offset: at each position it tries a line
 * break, then markup through FieldConverter, then a character reference, and otherwise copies the
 * byte. The helpers report how many bytes they took, with 0 for "nothing starts here", so the loop
 * moves on in each round. Decoded characters go straight to the output and are not read again, so
 * a reference cannot turn into live markup. CardTextWithoutMarkup makes a similar walk but drops
 * the tags.
 */
#include "builder/exchange/deck_field.h"

#include <array>

#include "builder/markup/markup_scan.h"

namespace {

constexpr std::string_view kLineBreak = "<br>";

// The bytes of the line break at `at` (CR LF, LF or CR), or 0.
std::size_t LineBreakLength(std::string_view text, std::size_t at) {
    // The caller must keep `at` inside the text, since the byte there is read unchecked.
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

bool IsMedia(std::string_view name) {
    constexpr std::array<std::string_view, 5> kMedia = {"img", "audio", "video", "object", "embed"};
    for (const std::string_view media : kMedia) {
        if (name == media)
            return true;
    }
    return false;
}

// Case-insensitive search for an ASCII needle.
std::size_t FindIgnoringCase(std::string_view text, std::string_view needle, std::size_t from) {
    // The bound also covers a needle longer than the text: the loop then ends at once with npos.
    for (std::size_t at = from; at + needle.size() <= text.size(); ++at) {
        std::size_t i = 0;
        // Only the text is lowered, so the needle must be in lower case already. '<' and '/' have
        // the bit 0x20 set and stay as they are.
        while (i < needle.size() && (text[at + i] | 0x20) == needle[i])
            ++i;
        if (i == needle.size())
            return at;
    }
    return std::string_view::npos;
}

// Reads the markup of one field for DeckFieldToCardText. It holds views only, so the field's bytes
// must outlive it.
class FieldConverter {
  public:
    explicit FieldConverter(std::string_view field) : field_(field), tags_(field) {}

    // How many bytes of the field at `at` a tag, comment or media reference takes, with
    // what it leaves in `out`; 0 when none starts there.
    std::size_t MarkupAt(std::size_t at, FieldText& out) {
        const std::string_view rest = field_.substr(at);
        if (rest.starts_with("<!--")) {
            // The search starts past the four opening bytes, so their dashes cannot serve as the
            // closing ones. In "a<!--x-->b", `at` is 1 and `close` is 6, so 8 bytes are taken and
            // reading goes on at "b".
            const std::size_t close = field_.find("-->", at + 4);
            if (close != std::string_view::npos)
                return close + 3 - at;
            out.unclosed = "comment";
            return field_.size() - at;
        }
        if (rest.starts_with("[sound:")) {
            if (soundClose_ == std::string_view::npos || soundClose_ < at)
                soundClose_ = field_.find(']', at);
            // Without a closing bracket this is no reference: 0 makes the caller copy the '[' as
            // text.
            if (soundClose_ == std::string_view::npos)
                return 0;
            ++out.media;
            return soundClose_ + 1 - at;
        }
        Tag tag;
        if (!tags_.Read(at, tag))
            return 0;
        // Only start tags count, so <audio></audio> is one medium, not two.
        if (!tag.isEnd && IsMedia(tag.name))
            ++out.media;
        if (tag.name == "br") {
            if (!tag.isEnd)
                out.text += kLineBreak;
        } else if (IsKeptCardElement(tag.name)) {
            // The tag is written anew from its name alone, which is what drops its attributes.
            out.text += tag.isEnd ? "</" : "<";
            out.text += tag.name;
            out.text += '>';
        } else if (!tag.isEnd && (tag.name == "script" || tag.name == "style")) {
            // The content is skipped unread up to the closing tag, so tags or references inside a
            // script or style leave nothing in the card.
            const std::string closing = "</" + tag.name;
            const std::size_t close = FindIgnoringCase(field_, closing, at + tag.length);
            if (close == std::string_view::npos) {
                out.unclosed = "<" + tag.name + ">";
                return field_.size() - at;
            }
            Tag end;
            // When what was found does not read as a tag, only the closing name itself is skipped
            // and the text after it is kept.
            return tags_.Read(close, end) ? close + end.length - at : close + closing.size() - at;
        } else if (!tag.isEnd && StartsBlock(tag.name) && !out.text.empty() &&
                   !EndsWithLineBreak(out.text)) {
            // No break is added to an empty text or after another break, so
            // "<div>a</div><div>b</div>" gives "a<br>b" and blocks opened one inside another give
            // a single break.
            out.text += kLineBreak;
        }
        return tag.length;
    }

  private:
    std::string_view field_;
    TagReader tags_;
    std::size_t soundClose_ = std::string_view::npos;
};

// A '<' that would open a kept element with what follows it in the field, or a '&' that
// would start a character reference, is written as a reference: the card then shows it as
// text, as the deck did. Any other stays the character, which the card shows as typed.
void AppendAsText(std::string& out, int codePoint, std::string_view following) {
    if (codePoint == '<') {
        // A slash is stepped over so that a closing tag is judged by its name too.
        std::size_t at = following.starts_with('/') ? 1 : 0;
        std::string name;
        // The limit of 8 characters keeps the work for each '<' small, however long the run of
        // letters after it.
        for (; at < following.size() && IsTagNameCharacter(following[at]) && name.size() < 8; ++at)
            name += static_cast<char>(following[at] | 0x20);
        out += IsKeptCardElement(name) ? "&lt;" : "<";
        return;
    }
    if (codePoint == '&') {
        // The '&' is put back before what follows it, and 40 bytes bound the look ahead. From
        // "&amp;lt;" comes '&' followed by "lt;", which would read as a reference, so "&amp;" is
        // written and the card shows "&lt;".
        const std::string candidate = "&" + std::string(following.substr(0, 40));
        int unused = 0;
        std::size_t length = 0;
        out += ReadReference(candidate, 0, unused, length) ? "&amp;" : "&";
        return;
    }
    AppendCodePoint(out, codePoint);
}

}  // namespace

FieldText DeckFieldToCardText(std::string_view field, bool html) {
    FieldText out;
    out.text.reserve(field.size());
    FieldConverter converter(field);
    std::size_t at = 0;
    while (at < field.size()) {
        // Line breaks come first and in both modes, because the result must stay one line.
        if (const std::size_t lineBreak = LineBreakLength(field, at); lineBreak > 0) {
            out.text += kLineBreak;
            at += lineBreak;
            continue;
        }
        if (!html) {
            if (field[at] == '<' || field[at] == '&')
                AppendAsText(out.text, field[at], field.substr(at + 1));
            else
                out.text += field[at];
            ++at;
            continue;
        }
        if (const std::size_t taken = converter.MarkupAt(at, out); taken > 0) {
            at += taken;
            continue;
        }
        int codePoint = 0;
        std::size_t length = 0;
        if (field[at] == '&' && ReadReference(field, at, codePoint, length)) {
            // A reference such as "&#10;" would otherwise put a real line break into the one-line
            // text.
            if (codePoint == '\n' || codePoint == '\r')
                out.text += kLineBreak;
            else
                AppendAsText(out.text, codePoint, field.substr(at + length));
            at += length;
            continue;
        }
        out.text += field[at];
        ++at;
    }
    return out;
}

std::string CardTextWithoutMarkup(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t at = 0;
    TagReader tags(text);
    Tag tag;
    while (at < text.size()) {
        int codePoint = 0;
        std::size_t length = 0;
        // Tags are tried before references, and decoded text is not read again: "a<br>b &lt; c"
        // gives "a b < c".
        if (tags.Read(at, tag)) {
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
