#include "core/utf8_validation.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/code_page.h"

namespace {

constexpr std::size_t kNone = std::string_view::npos;

TEST(FindInvalidUtf8, FindsEachIllFormedSequenceWithItsLength) {
    const struct {
        const char* name;
        std::string text;
        std::size_t from;
        std::size_t offset;
        std::size_t length;
    } cases[] = {
        // valid
        {"empty", "", 0, kNone, 0},
        {"ASCII, two, three and four bytes", "a\xC3\xA9\xE6\x9C\xAC\xF0\x9F\x98\x80", 0, kNone, 0},
        {"the largest code point", "\xF4\x8F\xBF\xBF", 0, kNone, 0},
        // bytes that never start a character
        {"a lone continuation byte", "ab\x80", 0, 2, 1},
        {"an overlong lead C0", "\xC0\xAF", 0, 0, 1},
        {"F5 and above", "\xF5\x80\x80\x80", 0, 0, 1},
        {"a legacy byte in text", "r\xE9sum\xE9", 0, 1, 1},
        // sequences cut short count once, with the bytes that fit
        {"a three-byte character cut after two", "\xE3\x81z", 0, 0, 2},
        {"a four-byte character at the end of the text", "x\xF0\x9F\x98", 0, 1, 3},
        // the narrower second-byte ranges
        {"an overlong three-byte form", "\xE0\x80\x80", 0, 0, 1},
        {"a surrogate", "\xED\xA0\x80", 0, 0, 1},
        {"past U+10FFFF", "\xF4\x90\x80\x80", 0, 0, 1},
        // searching on
        {"from skips what is before", "\x80z\x80", 1, 2, 1},
        {"from past the end", "abc", 5, kNone, 0},
    };
    for (const auto& row : cases) {
        const InvalidUtf8 found = FindInvalidUtf8(row.text, row.from);
        EXPECT_EQ(found.offset, row.offset) << row.name;
        EXPECT_EQ(found.length, row.length) << row.name;
    }
}

TEST(FindUndecodableAnsiByte, FollowsTheCodePageInForce) {
    const struct {
        const char* codePage;
        std::string text;
        std::size_t from;
        std::size_t offset;
    } cases[] = {
        {"1252", "caf\xE9 \x80 \x9F", 0, kNone},
        {"1252", "a\x81", 0, 1},  // one of the five bytes 1252 leaves undefined
        {"1252", "\x8D\x8F\x90\x9D", 1, 1},
        {"1251", "\xCF\xF0\xE8\xE2\xE5\xF2", 0, kNone},
        {"1251", "\x98", 0, 0},
        {"932", "\x82\xA0\x93\xFA", 0, kNone},  // two double-byte characters
        {"932", "ab\x82", 0, 2},                // a lead byte cut short at the end
        {"932", "\x82\xA0\x82", 1, 1},          // from the middle of a character: its trail byte
    };
    for (const auto& row : cases) {
        platform::SetAnsiCodePage(row.codePage);
        EXPECT_EQ(platform::FindUndecodableAnsiByte(row.text, row.from), row.offset)
            << row.codePage << " " << row.text;
    }
    platform::SetAnsiCodePage("1252");
}

}  // namespace
