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

void AppendInDataBlock(std::string& out, std::string_view text) {
    std::size_t position = 0;
    while (position < text.size()) {
        const InvalidUtf8 invalid = FindInvalidUtf8(text, position);
        const std::size_t validEnd =
            invalid.offset == std::string_view::npos ? text.size() : invalid.offset;
        for (; position < validEnd; ++position) {
            const char next = position + 1 < text.size() ? text[position + 1] : '\0';
            if (text[position] == '<' && next == '/')
                out += "<\\";  // "<\/": the data block's end tag can no longer form
            else if (text[position] == '<' && next == '!')
                out += "\\u003c";  // nor a comment opener, the only way to make "<script" count
            else
                AppendEscapedByte<JsonStringUse::kHtmlDataBlock>(out, text[position]);
        }
        if (validEnd < text.size()) {
            out += kReplacementCharacter;
            position = validEnd + invalid.length;
        }
    }
}

}  // namespace

void AppendJsonString(std::string& out, std::string_view text, JsonStringUse use) {
    out += '"';
    if (use == JsonStringUse::kHtmlDataBlock) {
        AppendInDataBlock(out, text);
    } else {
        for (const char byte : text)
            AppendEscapedByte<JsonStringUse::kDatabase>(out, byte);
    }
    out += '"';
}
