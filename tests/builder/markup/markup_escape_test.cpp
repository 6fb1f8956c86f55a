/*
 * One table checks both forms of the escaper, the one that returns a string and the one that
 * appends. A text must go through only once, as the ampersand of an existing reference is escaped
 * again.
 */
#include "builder/markup/markup_escape.h"

#include <gtest/gtest.h>

namespace {

struct EscapeCase {
    const char* input;
    const char* expected;
};

const EscapeCase kCases[] = {
    {"", ""},
    {"vocab", "vocab"},
    {"Q&A", "Q&amp;A"},
    {"a<b", "a&lt;b"},
    {"x>y", "x&gt;y"},
    {"say \"hi\"", "say &quot;hi&quot;"},
    // Apostrophes stand in double-quoted attributes only: they need no escape.
    {"it's", "it's"},
    {"&amp;", "&amp;amp;"},
    {"<>'\"&\x04\r\n\t", "&lt;&gt;'&quot;&amp;\x04\r\n\t"},
    {"日本語 & été", "日本語 &amp; été"},
};

TEST(MarkupEscapeTest, EscapesTheFourMarkupCharactersOnly) {
    for (const EscapeCase& row : kCases) {
        EXPECT_EQ(EscapeMarkup(row.input), row.expected) << row.input;
        // Text already in the buffer must stay in front.
        std::string appended = "prefix ";
        AppendEscapedMarkup(appended, row.input);
        EXPECT_EQ(appended, std::string("prefix ") + row.expected) << row.input;
    }
}

}  // namespace
