/*
 * Percent-encodes a file name in a single pass over its bytes, so the '%' of an escape just
 * written is not escaped again: "50%#1" becomes "50%25%231".
 */
#include "builder/render/link_target.h"

void AppendLinkTarget(std::string& out, std::string_view fileName) {
    for (const char byte : fileName) {
        switch (byte) {
            case '#':
                out += "%23";
                break;
            case '%':
                out += "%25";
                break;
            case '?':
                out += "%3F";
                break;
            default:
                out += byte;
        }
    }
}

std::string LinkTarget(std::string_view fileName) {
    std::string target;
    // Enough for a name without escapes; each escape adds two bytes more.
    target.reserve(fileName.size());
    AppendLinkTarget(target, fileName);
    return target;
}
