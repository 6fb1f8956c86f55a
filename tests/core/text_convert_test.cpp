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
    g_convertAnsi = 0;
    CopyLineToUtf8("\xE9t\xE9\nrest", out);
    EXPECT_STREQ(out, "\xE9t\xE9");
}

std::u16string Displayed() {
    return std::u16string(g_displayText);
}

TEST(Utf8ToDisplay, CutsAt255UnitsWithoutSplittingASurrogatePair) {
    Utf8ToDisplay("caf\xC3\xA9 \xF0\x9F\x90\x9F");
    EXPECT_EQ(Displayed(), u"caf\u00E9 \U0001F41F");

    Utf8ToDisplay(std::string(300, 'a').c_str());
    EXPECT_EQ(Displayed(), std::u16string(255, u'a'));

    // 254 units, then a pair that would need units 255 and 256: it is left out.
    Utf8ToDisplay((std::string(254, 'b') + "\xF0\x9F\x90\x9F").c_str());
    EXPECT_EQ(Displayed(), std::u16string(254, u'b'));
    EXPECT_EQ(g_displayText[kDisplayUnits - 1], u'\0');

    Utf8ToDisplay("bad \xFF byte");
    EXPECT_EQ(Displayed(), u"bad \uFFFD byte");

    Utf8ToDisplay("");
    EXPECT_EQ(Displayed(), u"");
}

}  // namespace
