/*
 * Runs ReadLine over whole texts and compares the pieces with a table. SplitLines calls it again
 * and again, moving on by the number of bytes each call reports, until it signals the end. The
 * cases centre on the limit of 255 bytes per line and on NUL bytes, which end a line or the text.
 */
#include "core/line_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// All lines ReadLine takes from `text`, which gets its two terminating NUL bytes here.
std::vector<std::string> SplitLines(const std::string& text) {
    // The first NUL ends a last line that has no line feed; the second, met where the next line
    // would start, ends the text.
    std::string buffer = text + std::string(2, '\0');
    std::vector<std::string> lines;
    std::size_t position = 0;
    char line[1024];
    std::size_t consumed = 0;
    while (ReadLine(buffer.data() + position, line, consumed) == 0) {
        lines.emplace_back(line);
        // The count includes the terminator: "a\r\nb" moves on by three bytes to reach "b".
        position += consumed;
    }
    EXPECT_EQ(consumed, 0u);
    return lines;
}

// The text is a std::string because some cases hold NUL bytes, which need an explicit length.
struct LineCase {
    const char* name;
    std::string text;
    std::vector<std::string> lines;
};

TEST(ReadLine, SplitsTextAsTheFormatSays) {
    const std::string a254(254, 'x'), a255(255, 'y'), a300(300, 'z');
    const LineCase cases[] = {
        {"lf", "a\nb", {"a", "b"}},
        {"crlf", "a\r\nb", {"a", "b"}},
        {"lone cr stays", "a\rb\nc", {"a\rb", "c"}},
        {"trailing lf", "a\n", {"a"}},
        {"three lf", "\n\n\n", {"", "", ""}},
        {"empty text", "", {}},
        {"254 bytes", a254 + "\n", {a254}},
        // A line of exactly 255 bytes takes its terminator with it.
        {"255 bytes and lf", a255 + "\nb", {a255, "b"}},
        {"255 bytes and crlf", a255 + "\r\nb", {a255, "b"}},
        {"255 bytes and lf at the end", a255 + "\n", {a255}},
        {"255 bytes, lf, empty line", a255 + "\n\nb", {a255, "", "b"}},
        {"255 bytes and a nul", a255 + std::string("\0b", 2), {a255, "b"}},
        // Longer lines are split after 255 bytes.
        {"300 bytes split", a300 + "\n", {std::string(255, 'z'), std::string(45, 'z')}},
        {"256 bytes split", a255 + "y\nb", {a255, "y", "b"}},
        {"510 bytes: two full pieces", a255 + a255 + "\nb", {a255, a255, "b"}},
        {"255 bytes and a lone cr", a255 + "\rx\n", {a255, "\rx"}},
        {"crlf across the limit", std::string(254, 'c') + "\r\nd", {std::string(254, 'c'), "d"}},
        {"nul inside ends a line", std::string("ab\0cd", 5), {"ab", "cd"}},
        {"two nuls end the text", std::string("ab\0\0cd", 6), {"ab"}},
        {"leading nul ends the text", std::string("\0ab", 3), {}},
    };
    for (const LineCase& c : cases) {
        EXPECT_EQ(SplitLines(c.text), c.lines) << c.name;
    }
}

}  // namespace
