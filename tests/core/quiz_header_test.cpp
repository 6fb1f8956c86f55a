/*
 * Checks how ReadQuizHeader splits a quiz's first line by byte position: two order marks, a kind
 * mark, one separator byte whose value does not matter, then the title. A single table drives the
 * test, with short and malformed lines beside the usual ones.
 */
#include "core/quiz_header.h"

#include <gtest/gtest.h>

#include "core/text_convert.h"

namespace {

constexpr LineConversion kNone = LineConversion::kNone;
constexpr LineConversion kFromAnsi = LineConversion::kFromAnsi;
constexpr LineConversion kRepairUtf8 = LineConversion::kRepairUtf8;

// One header line and the fields expected from it; kindMark is NUL when the line has no third
// byte.
struct HeaderCase {
    const char* line;
    bool questionFirst;
    char kindMark;
    const char* title;
    LineConversion conversion;
};

TEST(ReadQuizHeader, DecodesMarksAndTitleByteForByte) {
    const HeaderCase cases[] = {
        {"QA* Merged set", true, '*', "Merged set", kNone},
        {"AQ  Plain set", false, ' ', "Plain set", kFromAnsi},
        {"QAU Unicode", true, 'U', "Unicode", kRepairUtf8},
        {"qa* lower-case marks", false, '*', "lower-case marks", kNone},
        {"QAu lower-case u is ANSI", true, 'u', "lower-case u is ANSI", kFromAnsi},
        {"QA*x", true, '*', "", kNone},  // four bytes: empty title
        {"QA*", true, '*', "", kNone},
        {"QA", true, '\0', "", kFromAnsi},  // two bytes: no kind mark
        {"Q", false, '\0', "", kFromAnsi},
        {"", false, '\0', "", kFromAnsi},
        {"XYZ?title after any separator", false, 'Z', "title after any separator", kFromAnsi},
    };
    for (const HeaderCase& c : cases) {
        const QuizHeader header = ReadQuizHeader(c.line);
        EXPECT_EQ(header.questionFirst, c.questionFirst) << c.line;
        EXPECT_EQ(header.kindMark, c.kindMark) << c.line;
        EXPECT_EQ(header.title, c.title) << c.line;
        // The star alone means scrambled: plain "QA" and "QAU" lines must answer false, whatever
        // their conversion.
        EXPECT_EQ(header.scrambled(), c.kindMark == '*') << c.line;
        EXPECT_EQ(header.conversion, c.conversion) << c.line;
    }
}

}  // namespace
