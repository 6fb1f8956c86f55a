/*
 * Replaces the ampersand, both angle brackets and the double quote with entities in a single pass
 * and copies other bytes unchanged, the single quote among them. An entity already in the text has
 * its ampersand escaped again.
 */
#include "builder/markup/markup_escape.h"

void AppendEscapedMarkup(std::string& out, std::string_view text) {
    for (const char byte : text) {
        switch (byte) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += byte;
        }
    }
}

std::string EscapeMarkup(std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size());
    AppendEscapedMarkup(escaped, text);
    return escaped;
}
