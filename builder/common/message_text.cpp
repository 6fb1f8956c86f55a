/*
 * Builds the pieces of text that messages are made of. Names pass through ShownName, which turns
 * control bytes and invalid UTF-8 into \xNN by way of ShownByte; QuotedName, CannotMessage and
 * QuotedExcerpt put their quotes and wording around its result, so a name with a line break in it
 * still takes one line.
 */
#include "builder/common/message_text.h"

#include <sys/stat.h>

#include <cstdio>

#include "core/text_convert.h"
#include "core/utf8_validation.h"

std::string CountOf(std::size_t count, std::string_view one, std::string_view many) {
    return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

std::string ShownByte(char byte) {
    char shown[8];
    // The cast keeps a byte from 0x80 up from widening to a negative number where char is signed:
    // 0xFF gives \xFF, four characters that fit the buffer with their terminator.
    std::snprintf(shown, sizeof shown, "\\x%02X", static_cast<unsigned char>(byte));
    return shown;
}

std::string ShownName(std::string_view name) {
    std::string shown;
    shown.reserve(name.size());
    std::size_t from = 0;
    while (from < name.size()) {
        const InvalidUtf8 invalid = FindInvalidUtf8(name, from);
        const std::size_t validEnd =
            invalid.offset == std::string_view::npos ? name.size() : invalid.offset;
        for (std::size_t i = from; i < validEnd; ++i) {
            const auto byte = static_cast<unsigned char>(name[i]);
            shown += byte < 0x20 || byte == 0x7F ? ShownByte(name[i]) : std::string(1, name[i]);
        }
        if (validEnd == name.size())
            break;
        for (std::size_t i = 0; i < invalid.length; ++i)
            shown += ShownByte(name[invalid.offset + i]);
        // The scan resumes behind the bad bytes, so the text after them is still shown: a, 0xFF, b
        // gives a\xFFb.
        from = invalid.offset + invalid.length;
    }
    return shown;
}

std::string QuotedName(std::string_view name) {
    return "\"" + ShownName(name) + "\"";
}

std::string CannotMessage(std::string_view action, std::string_view path, std::string_view reason) {
    std::string message = "Cannot ";
    message += action;
    message += ' ';
    message += QuotedName(path);
    message += ": ";
    message += reason;
    message += '.';
    return message;
}

std::string QuotedExcerpt(std::string_view text) {
    constexpr std::size_t kShown = 40;
    // The limit counts bytes before escaping, so an excerpt of 40 line breaks shows as 160
    // characters.
    const std::size_t length = Utf8PrefixLength(text, kShown);
    return "\"" + ShownName(text.substr(0, length)) + (length < text.size() ? "...\"" : "\"");
}

const char* EntryKindName(mode_t mode) {
    switch (mode & S_IFMT) {
        case S_IFLNK:
            return "a link";
        case S_IFIFO:
            return "a named pipe";
        case S_IFSOCK:
            return "a socket";
        case S_IFCHR:
        case S_IFBLK:
            return "a device";
        case S_IFDIR:
            return "a folder";
        default:
            return "a file";
    }
}
