/*
 * Checks the two conversions between a quiz file's bytes and the text shown: CopyLineToUtf8 fills
 * a fixed buffer from one line, and Utf8ToDisplay turns UTF-8 into UTF-16. The ANSI code page is
 * state shared by the whole process, so a test that converts with kFromAnsi sets it first. Both
 * cuts are tested at the exact size where a multi-unit character stops fitting.
 */
#include "core/text_convert.h"

#include <gtest/gtest.h>

#include <string>

#include "core/quiz_limits.h"
#include "platform/code_page.h"

namespace {

TEST(CopyLineToUtf8, CopiesUpToTheFirstLineEndAndConvertsOnlyAnsiFiles) {
    platform::SetAnsiCodePage("1252");
    char out[kLineBufferBytes];
    CopyLineToUtf8("\xE9t\xE9\r\nrest", out, LineConversion::kFromAnsi);
    EXPECT_STREQ(out, "\xC3\xA9t\xC3\xA9");
    // With kNone the bytes pass through unchanged, so the result is not valid UTF-8 here.
    CopyLineToUtf8("\xE9t\xE9\nrest", out, LineConversion::kNone);
    EXPECT_STREQ(out, "\xE9t\xE9");
    // E9 opens a three-byte sequence, but no continuation byte follows either one, so each becomes
    // a single U+FFFD (EF BF BD).
    CopyLineToUtf8("\xE9t\xE9\nrest", out, LineConversion::kRepairUtf8);
    EXPECT_STREQ(out, "\xEF\xBF\xBDt\xEF\xBF\xBD");
}

// The longest line the buffer takes, each byte tripled: cut to the buffer at a character.
TEST(CopyLineToUtf8, CutsALongConvertedLineAtACharacterBoundary) {
    platform::SetAnsiCodePage("1252");
    const std::string line(kLineBufferBytes - 1, '\x80');  // the euro sign: 3 UTF-8 bytes
    char out[kLineBufferBytes];
    CopyLineToUtf8(line.c_str(), out, LineConversion::kFromAnsi);
    std::string expected;
    // One byte stays reserved for the terminating NUL, and up to two more may stay unused.
    while (expected.size() + 3 <= kLineBufferBytes - 1)
        expected += "\xE2\x82\xAC";
    EXPECT_EQ(std::string(out), expected);
}

TEST(Utf8ToDisplay, CutsAt255UnitsWithoutSplittingASurrogatePair) {
    const std::string fish = "\xF0\x9F\x90\x9F";  // U+1F41F: two UTF-16 units
    const struct {
        const char* name;
        std::string text;
        std::u16string shown;
    } cases[] = {
        {"short text with a pair", "caf\xC3\xA9 " + fish, u"caf\u00E9 \U0001F41F"},
        {"over the limit", std::string(300, 'a'), std::u16string(255, u'a')},
        {"exactly the limit", std::string(255, 'a'), std::u16string(255, u'a')},
        {"a pair ending the text at unit 255", std::string(253, 'b') + fish,
         std::u16string(253, u'b') + u"\U0001F41F"},
        {"a pair whose low half is unit 255, more after it", std::string(253, 'b') + fish + "cd",
         std::u16string(253, u'b') + u"\U0001F41F"},
        {"a pair that would need units 255 and 256 is left out", std::string(254, 'b') + fish,
         std::u16string(254, u'b')},
        {"invalid bytes", "bad \xFF byte", u"bad \uFFFD byte"},
        {"empty", "", u""},
    };
    for (const auto& row : cases) {
        EXPECT_EQ(Utf8ToDisplay(row.text.c_str()), row.shown) << row.name;
    }
}

}  // namespace
