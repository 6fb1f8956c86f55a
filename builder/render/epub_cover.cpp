#include "builder/render/epub_cover.h"

#include "builder/common/message_text.h"
#include "builder/markup/xml_writer.h"

namespace {

// The cover is 600 by 900 units; the title stands on a card 480 units wide.
constexpr double kTitleFontSize = 52;
constexpr double kTitleWidth = 440;
constexpr double kLineWidthEm = kTitleWidth / kTitleFontSize;
constexpr double kTitleLineHeight = 62;
constexpr double kCardCentreY = 430;
constexpr std::string_view kEllipsis = "\xE2\x80\xA6";

std::size_t CharacterLength(std::string_view text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    std::size_t length = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    while (length > 1 && at + length > text.size())
        --length;
    return length;
}

// A rough width in em of a character of a bold serif face: wide scripts (CJK and the
// like, from U+1100) take a full em, Latin letters a little over half.
double CharacterWidth(std::string_view character) {
    const auto lead = static_cast<unsigned char>(character[0]);
    if (lead < 0x80)
        return character[0] == ' ' ? 0.3 : 0.6;
    return lead >= 0xE1 ? 1.0 : 0.65;
}

double TextWidth(std::string_view text) {
    double width = 0;
    for (std::size_t at = 0; at < text.size(); at += CharacterLength(text, at))
        width += CharacterWidth(text.substr(at, CharacterLength(text, at)));
    return width;
}

}  // namespace

std::vector<std::string> CoverTitleLines(std::string_view title) {
    std::vector<std::string> lines(1);
    double width = 0;
    bool cut = false;
    for (std::size_t at = 0; at < title.size() && !cut;) {
        // The next word, or the next run of spaces.
        std::size_t end = at;
        const bool space = title[at] == ' ';
        while (end < title.size() && (title[end] == ' ') == space)
            end += CharacterLength(title, end);
        const std::string_view piece = title.substr(at, end - at);
        at = end;
        if (space) {
            if (!lines.back().empty()) {
                lines.back() += ' ';
                width += CharacterWidth(" ");
            }
            continue;
        }
        // A word that does not fit goes to a new line; one wider than a line is cut.
        if (width + TextWidth(piece) > kLineWidthEm && !lines.back().empty()) {
            while (!lines.back().empty() && lines.back().back() == ' ')
                lines.back().pop_back();
            if (lines.size() == kCoverTitleLines) {
                cut = true;
                break;
            }
            lines.emplace_back();
            width = 0;
        }
        for (std::size_t i = 0; i < piece.size();) {
            const std::string_view character = piece.substr(i, CharacterLength(piece, i));
            if (width + CharacterWidth(character) > kLineWidthEm && !lines.back().empty()) {
                if (lines.size() == kCoverTitleLines) {
                    cut = true;
                    break;
                }
                lines.emplace_back();
                width = 0;
            }
            lines.back() += character;
            width += CharacterWidth(character);
            i += character.size();
        }
    }
    while (!lines.back().empty() && lines.back().back() == ' ')
        lines.back().pop_back();
    if (cut)
        lines.back() += kEllipsis;
    if (lines.size() == 1 && lines.back().empty())
        lines.clear();
    return lines;
}

std::string CoverCardCount(std::size_t cards) {
    return CountOf(cards, "card", "cards");
}

std::string CoverSvg(std::string_view title, std::size_t cards, std::string_view language) {
    const std::vector<std::string> lines = CoverTitleLines(title);
    const std::string count = CoverCardCount(cards);
    std::string out;
    XmlWriter svg(out);
    svg.Raw("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n")
        .StartTag("svg")
        .Attribute("xmlns", "http://www.w3.org/2000/svg")
        .Attribute("version", "1.1")
        .Attribute("viewBox", "0 0 600 900")
        .Attribute("width", "600")
        .Attribute("height", "900")
        .Attribute("xml:lang", language)
        .Raw(">\n")
        .Element("title", std::string(title) + ", " + count)
        .Raw(
            "\n<rect width=\"600\" height=\"900\" fill=\"#22385a\"/>\n"
            "<rect x=\"78\" y=\"232\" width=\"480\" height=\"380\" rx=\"22\" fill=\"#8ea3c2\" "
            "transform=\"rotate(-5 318 422)\"/>\n"
            "<rect x=\"60\" y=\"240\" width=\"480\" height=\"380\" rx=\"22\" fill=\"#fbf8f1\"/>\n"
            "<text x=\"300\" y=\"150\" text-anchor=\"middle\" fill=\"#dfe6f1\" "
            "font-family=\"sans-serif\" font-size=\"26\" letter-spacing=\"6\">FLASH CARDS</text>\n"
            "<text text-anchor=\"middle\" fill=\"#22385a\" font-family=\"serif\" "
            "font-weight=\"bold\" font-size=\"52\">");
    const double firstBaseline = kCardCentreY - kTitleLineHeight * (lines.size() - 1.0) / 2 + 18;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        svg.StartTag("tspan")
            .Attribute("x", "300")
            .Attribute("y", std::to_string(static_cast<int>(firstBaseline + kTitleLineHeight * i)));
        // A line the estimate got wrong is squeezed to the card rather than cut off.
        if (TextWidth(lines[i]) > kLineWidthEm) {
            svg.Attribute("textLength", std::to_string(static_cast<int>(kTitleWidth)))
                .Attribute("lengthAdjust", "spacingAndGlyphs");
        }
        // No white space between the lines: it would count as a space at each line's end.
        svg.Raw(">").Text(lines[i]).Raw("</tspan>");
    }
    svg.Raw(
           "</text>\n<text x=\"300\" y=\"730\" text-anchor=\"middle\" fill=\"#dfe6f1\" "
           "font-family=\"sans-serif\" font-size=\"36\">")
        .Text(count)
        .Raw("</text>\n</svg>\n");
    return out;
}
