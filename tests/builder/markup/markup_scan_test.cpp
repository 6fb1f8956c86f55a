/*
 * TagReader is checked first on single tags at position 0, then on long texts full of <
 * characters. The second test reads every < in rising order with one reader, which remembers
 * earlier walks, and compares each answer with that of a new reader. It then bounds the bytes the
 * first reader walked.
 */
#include "builder/markup/markup_scan.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(TagReaderTest, ReadsStartAndEndTagsAndNothingElse) {
    const struct {
        const char* text;
        bool read;
        const char* name;
        bool isEnd;
        // The length counts both angle brackets, attributes and spaces: the end tag of Ruby with
        // two spaces is 9 bytes. The name is compared in lower case.
        std::size_t length;
    } cases[] = {
        {"<b>", true, "b", false, 3},
        {"<SPAN class=x>", true, "span", false, 14},
        {"</Ruby  >", true, "ruby", true, 9},
        {"<br/>", true, "br", false, 5},
        {"<h1>", true, "h1", false, 4},
        {"<a title='x > y' href=\"<\">", true, "a", false, 26},
        {"<a title=\"it's\">", true, "a", false, 16},
        // not tags
        {"<1b>", false, "", false, 0},
        {"< b>", false, "", false, 0},
        {"<b", false, "", false, 0},
        {"<b-x>", false, "", false, 0},
        {"</b x>", false, "", false, 0},
        {"<a title='>", false, "", false, 0},
        {"<>", false, "", false, 0},
        {"</>", false, "", false, 0},
        {"b>", false, "", false, 0},
    };
    for (const auto& row : cases) {
        TagReader reader(row.text);
        Tag tag;
        ASSERT_EQ(reader.Read(0, tag), row.read) << row.text;
        // Where no tag is read, nothing is claimed about what the Tag holds.
        if (row.read) {
            EXPECT_EQ(tag.name, row.name) << row.text;
            EXPECT_EQ(tag.isEnd, row.isEnd) << row.text;
            EXPECT_EQ(tag.length, row.length) << row.text;
        }
    }
}

// Fields of many '<' whose tags close late or never: every '<' read in order, as the import
// and the book read them, gives what a reader that remembers nothing gives, and all the
// walks together step over a few times the field's bytes, not a walk to the end from each.
TEST(TagReaderTest, RememberedWalksGiveTheSameTagsInTimeInProportionToTheText) {
    const struct {
        const char* name;
        std::string unit;
        std::string end;
    } cases[] = {
        {"start tags never closed", "<a ", ""},
        {"closed at the very end", "<a ", ">"},
        {"an open double quote each", "<a \"", ""},
        {"an open single quote each", "<a '", ""},
        {"both quotes, interleaved", "<a \"<b '", ""},
        {"quoted '>' between them", "<a t='>' ", ""},
        {"end tags among them", "</a <a ", ""},
        {"a close now and then", "<a <a <a <a <a <a <a <a >", ""},
    };
    constexpr std::size_t kFieldBytes = 16384;
    for (const auto& row : cases) {
        std::string text;
        // Room is kept for the ending, so the text never passes kFieldBytes. The first row repeats
        // its 3 bytes 5461 times, which makes 16383.
        while (text.size() + row.unit.size() + row.end.size() <= kFieldBytes)
            text += row.unit;
        text += row.end;
        TagReader reader(text);
        std::size_t tags = 0;
        // The search goes on one byte after each <, not after the tag, so those inside quotes or
        // inside a longer tag are tried too.
        for (std::size_t at = text.find('<'); at != std::string::npos;
             at = text.find('<', at + 1)) {
            Tag remembered;
            Tag alone;
            const bool read = reader.Read(at, remembered);
            // The new reader has no earlier walks to draw on, so it gives the answer to compare
            // with.
            ASSERT_EQ(read, TagReader(text).Read(at, alone)) << row.name << " at " << at;
            if (read) {
                ++tags;
                EXPECT_EQ(remembered.name, alone.name) << row.name << " at " << at;
                EXPECT_EQ(remembered.isEnd, alone.isEnd) << row.name << " at " << at;
                EXPECT_EQ(remembered.length, alone.length) << row.name << " at " << at;
            }
        }
        // Bytes are counted, not time, so a slow machine changes nothing. For the first row the
        // limit is 131064, while a walk to the end from each < would take about 44.7 million.
        EXPECT_LE(reader.BytesWalked(), 8 * text.size())
            << row.name << ": " << tags << " tags in " << text.size() << " bytes";
    }
}

}  // namespace
