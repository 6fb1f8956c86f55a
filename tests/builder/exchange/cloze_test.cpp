/*
 * Checks what a cloze text gives: its numbers, the question with one of them hidden, and the
 * answer with all shown.
 */
#include "builder/exchange/cloze.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(ClozeTest, NumbersHintsAndNesting) {
    const struct {
        const char* text;
        // Sorted, not in the order of the text: c2 before c1 gives {1, 2}.
        std::vector<int> numbers;
        // Hiding 1 in the nested text hides the inner cloze with it.
        int hidden;
        const char* question;
        const char* answer;
    } rows[] = {
        {"{{c2::b}} {{c1::a::hint}}", {1, 2}, 1, "b [hint]", "b a"},
        {"{{c1::outer {{c2::inner}} end}}",
         {1, 2},
         2,
         "outer [\xE2\x80\xA6] end",
         "outer inner end"},
        {"{{c1::outer {{c2::inner}} end}}", {1, 2}, 1, "[\xE2\x80\xA6]", "outer inner end"},
        {"{{c1::never closed", {}, 1, "{{c1::never closed", "{{c1::never closed"},
        {"{{c0::zero}} {{cx::no}}", {}, 1, "{{c0::zero}} {{cx::no}}", "{{c0::zero}} {{cx::no}}"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(ClozeNumbers(row.text), row.numbers);
        EXPECT_EQ(ClozeQuestion(row.text, row.hidden), row.question);
        EXPECT_EQ(ClozeAnswer(row.text), row.answer);
    }
}

}  // namespace
