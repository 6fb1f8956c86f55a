/*
 * One table runs AppendJsonString for both of its uses, whose escapes differ. In the HTML data
 * block a slash after < gets a backslash, tab and line feed take their short forms, DEL stays, and
 * broken UTF-8 is replaced. For the database, control characters and DEL become four-digit codes,
 * while tags and broken bytes stay.
 */
#include "builder/markup/json_string.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(JsonStringTest, EachUseEscapesWhatItsPlaceNeeds) {
    using enum JsonStringUse;
    // A cut sequence counts as one error in the data block: E6 97 at the end gives a single
    // U+FFFD, where CardXhtml gives one for each byte.
    const struct {
        const char* name;
        JsonStringUse use;
        std::string text;
        std::string json;
    } cases[] = {
        // In the study page's data block, nothing may end the block.
        {"plain UTF-8 stays", kHtmlDataBlock, "l'\xC3\xA9t\xC3\xA9 \xE6\x97\xA5",
         "\"l'\xC3\xA9t\xC3\xA9 \xE6\x97\xA5\""},
        {"quotes and backslashes", kHtmlDataBlock, "say \"hi\" C:\\new\\",
         "\"say \\\"hi\\\" C:\\\\new\\\\\""},
        {"an end tag cannot form", kHtmlDataBlock, "</script><script>alert(1)</script>",
         "\"<\\/script><script>alert(1)<\\/script>\""},
        {"nor a comment opener", kHtmlDataBlock, "<!--<script>", "\"\\u003c!--<script>\""},
        {"kept markup stays short", kHtmlDataBlock, "<b>gras</b>", "\"<b>gras<\\/b>\""},
        {"control characters", kHtmlDataBlock, std::string("a\x01\tb\n\x1F\x7F", 7),
         "\"a\\u0001\\tb\\n\\u001f\x7F\""},
        {"bytes that are not UTF-8", kHtmlDataBlock, "r\xE9ponse \xE6\x97",
         "\"r\xEF\xBF\xBDponse \xEF\xBF\xBD\""},
        {"line and paragraph separators are JSON", kHtmlDataBlock, "a\xE2\x80\xA8z",
         "\"a\xE2\x80\xA8z\""},
        // In Anki's collection, every control character as a code, and the bytes as they are.
        {"a template's line breaks", kDatabase, "{{FrontSide}}\n\n<hr id=answer>\r\t",
         "\"{{FrontSide}}\\u000a\\u000a<hr id=answer>\\u000d\\u0009\""},
        {"quotes, backslashes and DEL", kDatabase, "\"\\end\"\x7F", "\"\\\"\\\\end\\\"\\u007f\""},
        {"markup and bytes that are not UTF-8 stay", kDatabase, "</b><!--\xE9", "\"</b><!--\xE9\""},
    };
    for (const auto& row : cases) {
        // The bracket shows that the quoted string is added after what the buffer already holds.
        std::string json = "[";
        AppendJsonString(json, row.text, row.use);
        EXPECT_EQ(json, "[" + row.json) << row.name;
    }
}

}  // namespace
