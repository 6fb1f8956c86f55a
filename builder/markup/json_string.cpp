/*
 * Appends text to a string as a quoted JSON string, in one of two escaping modes that the helpers
 * take as a template argument. Both modes work in the same rhythm: copy the longest run of bytes
 * that need no care, deal with the one byte that stopped the run, and go on after it. The data
 * block mode first cuts the text at invalid UTF-8, while the database mode passes such bytes
 * through.
 */
#include "builder/markup/json_string.h"

#include "core/utf8_validation.h"

namespace {

constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

template <JsonStringUse kUse>
void AppendEscapedByte(std::string& out, char byte) {
    static constexpr char kHex[] = "0123456789abcdef";
    if (byte == '"' || byte == '\\') {
        out += '\\';
        out += byte;
        return;
    }
    if constexpr (kUse == JsonStringUse::kHtmlDataBlock) {
        switch (byte) {
            case '\n':
                out += "\\n";
                return;
            case '\r':
                out += "\\r";
                return;
            case '\t':
                out += "\\t";
                return;
            default:
                break;
        }
    }
    const auto value = static_cast<unsigned char>(byte);
    if (value < 0x20 || (kUse == JsonStringUse::kDatabase && value == 0x7F)) {
        out += "\\u00";
        out += kHex[value >> 4];
        out += kHex[value & 0x0F];
        return;
    }
    out += byte;
}

// Whether the byte stands in the string as it is, wherever it stands (a '<' in the data
// block depends on what follows it).
template <JsonStringUse kUse>
bool StandsAsItIs(char byte) {
    // This has to refuse every byte that AppendEscapedByte would change, or that byte would be
    // copied unescaped within a run.
    const auto value = static_cast<unsigned char>(byte);
    if (value < 0x20 || byte == '"' || byte == '\\')
        return false;
    if constexpr (kUse == JsonStringUse::kHtmlDataBlock)
        return byte != '<';
    else
        return value != 0x7F;
}

// Appends the bytes of `text` from `position` that stand as they are, in one piece; the
// position after them.
template <JsonStringUse kUse>
std::size_t AppendPlainRun(std::string& out, std::string_view text, std::size_t position,
                           std::size_t end) {
    std::size_t runEnd = position;
    while (runEnd < end && StandsAsItIs<kUse>(text[runEnd]))
        ++runEnd;
    out.append(text.data() + position, runEnd - position);
    return runEnd;
}

void AppendInDataBlock(std::string& out, std::string_view text) {
    constexpr JsonStringUse kUse = JsonStringUse::kHtmlDataBlock;
    std::size_t position = 0;
    while (position < text.size()) {
        const InvalidUtf8 invalid = FindInvalidUtf8(text, position);
        const std::size_t validEnd =
            invalid.offset == std::string_view::npos ? text.size() : invalid.offset;
        while ((position = AppendPlainRun<kUse>(out, text, position, validEnd)) < validEnd) {
            // A '<' that ends the text sees '\0' here and is written as it is. In the other cases
            // only the '<' is consumed: the '/' or '!' after it goes out with the next run.
            const char next = position + 1 < text.size() ? text[position + 1] : '\0';
            if (text[position] == '<' && next == '/')
                out += "<\\";  // "<\/": the data block's end tag can no longer form
            else if (text[position] == '<' && next == '!')
                out += "\\u003c";  // nor a comment opener, the only way to make "<script" count
            else
                AppendEscapedByte<kUse>(out, text[position]);
            ++position;
        }
        if (validEnd < text.size()) {
            out += kReplacementCharacter;
            position = validEnd + invalid.length;
        }
    }
}

void AppendInDatabase(std::string& out, std::string_view text) {
    constexpr JsonStringUse kUse = JsonStringUse::kDatabase;
    std::size_t position = 0;
    // The end of the run becomes the new position, so the loop stops once a run reaches the end of
    // the text, at once for an empty one.
    while ((position = AppendPlainRun<kUse>(out, text, position, text.size())) < text.size()) {
        AppendEscapedByte<kUse>(out, text[position]);
        ++position;
    }
}

}  // namespace

void AppendJsonString(std::string& out, std::string_view text, JsonStringUse use) {
    out += '"';
    if (use == JsonStringUse::kHtmlDataBlock)
        AppendInDataBlock(out, text);
    else
        AppendInDatabase(out, text);
    out += '"';
}
