/*
 * Checks the removal of carriage returns inside a caller's buffer, and the rewriting of a text
 * file in place as UTF-8 with plain line feeds. Both run over tables of inputs and expected bytes;
 * failures, such as a missing file, come back as a status with a message.
 */
#include "text_normaliser.h"

#include <gtest/gtest.h>

#include <string>

#include "builder_test_support.h"
#include "code_page.h"

namespace {

struct StripCase {
    const char* name;
    std::string input;
    std::string expected;
};

// A CR goes only when the very next byte is LF: in "a\r\r\nb" the first CR is followed by another
// CR and stays, the second goes. The NUL row gives its lengths because a plain literal would end
// at the NUL.
const StripCase kStripCases[] = {
    {"empty", "", ""},
    {"two CR LF pairs", "a\r\nb\r\n", "a\nb\n"},
    {"lone CR stays", "a\rb", "a\rb"},
    {"CR at the end stays", "ab\r", "ab\r"},
    {"LF then CR stays", "a\n\rb", "a\n\rb"},
    {"CR CR LF keeps one CR", "a\r\r\nb", "a\r\nb"},
    {"bare LF stays", "a\nb\n", "a\nb\n"},
    {"only CR LF", "\r\n", "\n"},
    {"NUL bytes are ordinary bytes", std::string("a\0\r\nb", 5), std::string("a\0\nb", 4)},
};

TEST(StripCarriageReturnsTest, RemovesOnlyCarriageReturnsBeforeLineFeeds) {
    for (const StripCase& row : kStripCases) {
        std::string buffer = row.input + "TAIL";
        const std::int32_t length =
            StripCarriageReturns(buffer.data(), static_cast<std::int32_t>(row.input.size()));
        EXPECT_EQ(std::string(buffer.data(), static_cast<std::size_t>(length)), row.expected)
            << row.name;
        // The bytes past the input are the caller's and stay untouched.
        EXPECT_EQ(buffer.substr(row.input.size()), "TAIL") << row.name;
    }
}

// A negative length counts as no text, so the result is 0.
TEST(StripCarriageReturnsTest, NegativeLengthLeavesTheBufferAlone) {
    char buffer[] = "a\r\n";
    EXPECT_EQ(StripCarriageReturns(buffer, -1), 0);
    EXPECT_STREQ(buffer, "a\r\n");
}

struct NormaliseCase {
    const char* name;
    std::string fileBytes;
    std::string expected;
};

TEST(NormaliseTextFileTest, ConvertsTheLegacyCodePageAndLineEnds) {
    // There is no fixture here, so the test sets the code page that maps 0xE9 to C3 A9 itself.
    platform::SetAnsiCodePage("1252");
    const NormaliseCase cases[] = {
        {"empty file stays empty", "", ""},
        {"ASCII loses its CRs only", "<a>\r\n<b/>\r\n", "<a>\n<b/>\n"},
        {"0xE9 becomes its UTF-8 sequence", "caf\xE9\r\n", "caf\xC3\xA9\n"},
        {"cut at the first NUL", std::string("ab\r\n\0cd\r\n", 9), "ab\n"},
    };
    ScratchFolder folder;
    for (const NormaliseCase& row : cases) {
        // Every row reuses one path, so each write must replace the longer or shorter text of the
        // row before.
        const std::string path = folder / "text.xml";
        WriteBytes(path, row.fileBytes);
        const WriteStatus status = NormaliseTextFile(path);
        EXPECT_TRUE(status.ok) << row.name << ": " << status.message;
        EXPECT_EQ(ReadBytes(path), row.expected) << row.name;
    }
}

TEST(NormaliseTextFileTest, AMissingFileIsAFailureNamingIt) {
    ScratchFolder folder;
    const std::string path = folder / "missing.opf";
    const WriteStatus status = NormaliseTextFile(path);
    EXPECT_FALSE(status.ok);
    EXPECT_NE(status.message.find(path), std::string::npos) << status.message;
    // A failed call must not leave an empty file behind under that name.
    EXPECT_FALSE(PathExists(path));
}

}  // namespace
