// Paths in messages on standard error.
#pragma once

#include <string>
#include <string_view>

// A file name can hold control characters; they must not reach the terminal.
inline std::string Printable(std::string_view text) {
    std::string shown(text);
    for (char& c : shown) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            c = '?';
        }
    }
    return shown;
}
