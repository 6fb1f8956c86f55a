/*
 * Switches the code page in force through SetAnsiCodePage and checks two things that depend on it:
 * whether UTF-16 text converts without loss, and how an unknown code page is reported. The setting
 * is state shared by both tests, as is the SQA_CODEPAGE variable, so each test sets what it needs
 * first and the fixture puts 1252 back.
 */
#include "platform/code_page.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// Restores the test's code page and SQA_CODEPAGE however a test ends.
class CodePageTest : public ::testing::Test {
  protected:
    // Runs after a failed assertion too, so a page such as "klingon" can't reach the next test.
    void TearDown() override {
        ::setenv("SQA_CODEPAGE", "1252", 1);
        platform::SetAnsiCodePage("1252");
    }
};

TEST_F(CodePageTest, AnExactConversionRefusesWhatTheCodePageCannotHold) {
    const struct {
        const char* codePage;
        std::u16string text;
        bool held;
        std::string bytes;
    } cases[] = {
        {"1252", u"", true, ""},
        {"1252", u"Gr\u00FC\u00DFe \u20AC", true,
         "Gr\xFC\xDF"
         "e \x80"},
        {"1252", u"\u043F\u0430\u0440\u043E\u043B\u044C", false, ""},
        {"1252", u"pass\u0436", false, ""},
        {"1252", u"?", true, "?"},
        {"1252", std::u16string(1, char16_t{0xD800}), false, ""},  // a lone surrogate
        {"1251", u"\u043F\u0430\u0440\u043E\u043B\u044C", true, "\xEF\xE0\xF0\xEE\xEB\xFC"},
        {"CP932", u"\u65E5\u672C", true, "\x93\xFA\x96\x7B"},
        {"CP932", u"\u00E9", false, ""},
    };
    for (const auto& row : cases) {
        platform::SetAnsiCodePage(row.codePage);
        std::string out = "left over";
        EXPECT_EQ(platform::ConvertUtf16ToAnsiExactly(row.text, out), row.held) << row.codePage;
        EXPECT_EQ(out, row.bytes) << row.codePage;
    }
}

TEST_F(CodePageTest, AnUnknownCodePageIsNamedWithItsSetting) {
    platform::SetAnsiCodePage("1252");
    EXPECT_EQ(platform::UnknownCodePageMessage(), "");

    ::setenv("SQA_CODEPAGE", "klingon", 1);
    platform::SetAnsiCodePage(platform::CodePageFromEnvironment());
    EXPECT_EQ(platform::UnknownCodePageMessage(),
              "SQA_CODEPAGE is set to \"klingon\", a code page that this system does not know.");
    std::string out;
    EXPECT_FALSE(platform::ConvertUtf16ToAnsiExactly(u"abc", out));

    // Set from elsewhere than the environment, the code page is named by itself.
    ::setenv("SQA_CODEPAGE", "1252", 1);
    // The variable now names a known page, so the message must not mention it. The name comes back
    // in capitals here, while "klingon" above is quoted as it was set.
    platform::SetAnsiCodePage("no-such-page");
    EXPECT_EQ(platform::UnknownCodePageMessage(),
              "The code page \"NO-SUCH-PAGE\" is one that this system does not know.");
}

}  // namespace
