/*
 * Escapes in one pass over the input, so the ampersand of a reference just written is not escaped
 * again; one already in the input is.
 */
#include "markup_escape.h"

std::string EscapeMarkup(std::string_view text) {
    std::string escaped;
    // A lower bound: each replacement makes the result longer.
    escaped.reserve(text.size());
    for (const char byte : text) {
        switch (byte) {
            case '&':
                escaped += "&amp;";
                break;
            case '<':
                escaped += "&lt;";
                break;
            case '>':
                escaped += "&gt;";
                break;
            case '"':
                escaped += "&quot;";
                break;
            default:
                escaped += byte;
                break;
        }
    }
    return escaped;
}
