/*
 * Reads header lines of many shapes with ReadQuizHeader and checks the returned order, kind mark
 * and title, along with the conversion flag that the call sets as a side effect in g_convertAnsi.
 */
#include "core/quiz_header.h"

#include <gtest/gtest.h>

#include "core/text_convert.h"

namespace {

struct HeaderCase {
    const char* line;
    bool questionFirst;
    char kindMark;
    const char* title;
    // Expected g_convertAnsi: 0 for the kind marks '*' and 'U', 1 for the rest, a missing mark
    // included.
    int convertAnsi;
};

TEST(ReadQuizHeader, DecodesMarksAndTitleByteForByte) {
    const HeaderCase cases[] = {
        {"QA* Merged set", true, '*', "Merged set", 0},
        {"AQ  Plain set", false, ' ', "Plain set", 1},
        {"QAU Unicode", true, 'U', "Unicode", 0},
        {"qa* lower-case marks", false, '*', "lower-case marks", 0},
        {"QAu lower-case u is ANSI", true, 'u', "lower-case u is ANSI", 1},
        {"QA*x", true, '*', "", 0},  // four bytes: empty title
        {"QA*", true, '*', "", 0},
        {"QA", true, '\0', "", 1},  // two bytes: no kind mark
        {"Q", false, '\0', "", 1},
        {"", false, '\0', "", 1},
        {"XYZ?title after any separator", false, 'Z', "title after any separator", 1},
    };
    for (const HeaderCase& c : cases) {
        // 7 is neither expected value, so a call that leaves the flag untouched fails on every
        // row.
        g_convertAnsi = 7;
        const QuizHeader header = ReadQuizHeader(c.line);
        EXPECT_EQ(header.questionFirst, c.questionFirst) << c.line;
        EXPECT_EQ(header.kindMark, c.kindMark) << c.line;
        EXPECT_EQ(header.title, c.title) << c.line;
        EXPECT_EQ(header.scrambled(), c.kindMark == '*') << c.line;
        EXPECT_EQ(g_convertAnsi, c.convertAnsi) << c.line;
    }
}

}  // namespace
