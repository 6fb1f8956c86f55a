#include "builder/markup/card_markup.h"

#include <libxml/chvalid.h>
#include <libxml/parserInternals.h>

#include <algorithm>
#include <vector>

#include "builder/markup/markup_scan.h"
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

// Whether the children of one ruby so far make a complete ruby under the XHTML content
// model that book validators apply: ( base* , ( rt+ | rp , ( rt , rp )+ ) )+, the base
// being phrasing content; an rp holds text only. The pattern is ambiguous after an rp
// (an rt may continue the parentheses or start a new group), so the set of states that
// the children can have reached is tracked.
class RubyContent {
  public:
    enum class Child { kBase, kAnnotation, kParenthesis };

    void Add(Child child) {
        unsigned next = 0;
        for (unsigned state = 0; state < kStateCount; ++state) {
            if (states_ & (1u << state))
                next |= kNext[static_cast<int>(child)][state];
        }
        states_ = next;
    }
    // Something that no ruby can hold where it stands, such as an element inside an rp.
    void Break() { states_ = 0; }
    bool Complete() const { return (states_ & (kAfterAnnotations | kParenthesesClosed)) != 0; }

  private:
    static constexpr unsigned kStateCount = 5;
    static constexpr unsigned kInBase = 1;                // at the start, or after base content
    static constexpr unsigned kAfterAnnotations = 2;      // base* rt+
    static constexpr unsigned kParenthesisOpen = 4;       // base* rp: an rt must follow
    static constexpr unsigned kParenthesisAnnotated = 8;  // ... rp rt: an rp must follow
    static constexpr unsigned kParenthesesClosed = 16;    // base* rp (rt rp)+

    // kNext[child][state]: the states reached from `state` by `child`.
    static constexpr unsigned kNext[3][kStateCount] = {
        // base
        {kInBase, kInBase, 0, 0, kInBase},
        // rt
        {kAfterAnnotations, kAfterAnnotations, kParenthesisAnnotated, 0,
         kParenthesisAnnotated | kAfterAnnotations},
        // rp
        {kParenthesisOpen, kParenthesisOpen, 0, kParenthesesClosed, kParenthesisOpen},
    };

    unsigned states_ = kInBase;
};

bool IsAnnotation(std::string_view name) {
    return name == "rt" || name == "rp";
}

bool HoldsMoreThanWhiteSpace(std::string_view text) {
    return text.find_first_not_of(" \t\r\n") != std::string_view::npos;
}

// The card's XHTML as it is made: the elements open so far, the rules that keep their
// nesting valid, and for each open ruby where it began, so that a ruby that does not
// come out complete can be taken back and shown as typed.
class CardMarkup {
  public:
    explicit CardMarkup(std::string_view text) : text_(text), writer_(out_) {}

    // Character data of the card.
    void Text(std::string_view text) {
        if (text.empty())
            return;
        if (InsideRuby() && HoldsMoreThanWhiteSpace(text))
            open_.back().ruby.Add(RubyContent::Child::kBase);
        writer_.Text(text);
    }

    // A kept start tag that begins at text_[from]. False when the element cannot stand
    // here: the caller then shows the tag as typed.
    bool Open(const std::string& name, std::size_t from) {
        if (IsAnnotation(name)) {
            // As in HTML, a new annotation ends the one before it.
            if (!open_.empty() && IsAnnotation(open_.back().name))
                CloseTop(from);
            if (!InsideRuby())
                return false;
        }
        if (!open_.empty() && open_.back().name == "rp")
            open_[open_.size() - 2].ruby.Break();
        if (InsideRuby()) {
            open_.back().ruby.Add(name == "rt"   ? RubyContent::Child::kAnnotation
                                  : name == "rp" ? RubyContent::Child::kParenthesis
                                                 : RubyContent::Child::kBase);
        }
        if (name == "br") {
            writer_.Raw("<br/>");
            return true;
        }
        open_.push_back({name, out_.size(), from, {}});
        writer_.Open(name);
        return true;
    }

    // A kept end tag at text_[from, to): closes the innermost open element of that name
    // and every element inside it. False when it closes nothing.
    bool Close(const std::string& name, std::size_t from, std::size_t to) {
        const auto found = std::find_if(open_.rbegin(), open_.rend(),
                                        [&](const OpenElement& e) { return e.name == name; });
        if (found == open_.rend())
            return false;
        const std::size_t keep = static_cast<std::size_t>(open_.rend() - found) - 1;
        while (open_.size() > keep + 1)
            CloseTop(from);
        CloseTop(to);
        return true;
    }

    std::string Finish() {
        while (!open_.empty())
            CloseTop(text_.size());
        return std::move(out_);
    }

  private:
    struct OpenElement {
        std::string name;
        std::size_t outputStart;  // where its start tag begins in out_
        std::size_t typedStart;   // where its start tag begins in text_
        RubyContent ruby;
    };

    bool InsideRuby() const { return !open_.empty() && open_.back().name == "ruby"; }

    // Closes the innermost element, whose typed form ends at text_[typedEnd]. A ruby that
    // is not complete gives way to the text that the author typed for it.
    void CloseTop(std::size_t typedEnd) {
        const OpenElement element = std::move(open_.back());
        open_.pop_back();
        if (element.name != "ruby" || element.ruby.Complete()) {
            writer_.Close(element.name);
            return;
        }
        out_.resize(element.outputStart);
        writer_.Text(text_.substr(element.typedStart, typedEnd - element.typedStart));
    }

    std::string_view text_;
    std::string out_;
    XmlWriter writer_;
    std::vector<OpenElement> open_;
};

}  // namespace

std::string CardXhtml(std::string_view cardText) {
    const std::string text = XmlCharactersOnly(cardText);
    const std::string_view view(text);
    CardMarkup markup(view);
    TagReader tags(view);
    Tag tag;
    std::size_t at = 0;
    while (at < view.size()) {
        const std::size_t special = view.find_first_of("<&", at);
        if (special != at) {
            markup.Text(view.substr(at, special - at));
            if (special == std::string_view::npos)
                break;
            at = special;
        }
        if (tags.Read(at, tag) && IsKeptCardElement(tag.name)) {
            const std::size_t end = at + tag.length;
            const bool placed =
                tag.isEnd ? markup.Close(tag.name, at, end) : markup.Open(tag.name, at);
            // An end tag that closes nothing is dropped, but an annotation's is shown
            // like its start tag, which could not stand outside a ruby.
            if (!placed && (!tag.isEnd || IsAnnotation(tag.name)))
                markup.Text(view.substr(at, tag.length));
            at = end;
            continue;
        }
        int codePoint = 0;
        std::size_t length = 0;
        if (view[at] == '&' && ReadReference(view, at, codePoint, length)) {
            std::string character;
            AppendCodePoint(character, codePoint);
            markup.Text(character);
            at += length;
            continue;
        }
        markup.Text(view.substr(at, 1));
        ++at;
    }
    return markup.Finish();
}

std::string CardMarkupForXml(std::string_view cardText) {
    const bool plain = cardText.find_first_of("<&") == std::string_view::npos &&
                       cardText.find("]]>") == std::string_view::npos &&
                       XmlCharactersOnly(cardText) == cardText;
    return plain ? std::string(cardText) : CardXhtml(cardText);
}

std::string CardMarkupForHtml(std::string_view cardText) {
    if (cardText.find_first_of("<&") == std::string_view::npos)
        return std::string(cardText);
    return CardXhtml(cardText);
}

void WriteCardXhtml(XmlWriter& writer, std::string_view cardText) {
    writer.Raw(CardXhtml(cardText));
}
