/*
 * Checks the two text conversions: CopyLineToUtf8 turns a line of a file into UTF-8 as
 * g_convertAnsi directs, and Utf8ToDisplay turns UTF-8 into UTF-16 in the global g_displayText.
 */
#include "core/text_convert.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/core/quiz_file_fixture.h"

namespace {

TEST(CopyLineToUtf8, CopiesUpToTheFirstLineEndAndConvertsOnlyAnsiFiles) {
    ResetCoreState();
    char out[kLineBufferBytes];
    g_convertAnsi = 1;
    CopyLineToUtf8("\xE9t\xE9\r\nrest", out);
    EXPECT_STREQ(out, "\xC3\xA9t\xC3\xA9");
    // With the flag at 0 the bytes are copied as they are, even when they are not valid UTF-8; no
    // repair happens in this step.
    g_convertAnsi = 0;
    CopyLineToUtf8("\xE9t\xE9\nrest", out);
    EXPECT_STREQ(out, "\xE9t\xE9");
}

// Copies up to the first NUL unit, so leftovers of a longer earlier text behind it do not count.
std::u16string Displayed() {
    return std::u16string(g_displayText);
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
        Utf8ToDisplay(row.text.c_str());
        EXPECT_EQ(Displayed(), row.shown) << row.name;
        // The last unit is kept for the NUL, which leaves 255 for text: 253 letters and a pair
        // fit, 254 and a pair do not.
        EXPECT_EQ(g_displayText[kDisplayUnits - 1], u'\0') << row.name;
    }
}

}  // namespace
