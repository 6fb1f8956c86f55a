/*
 * Tests, with tables of parts and expected texts, how the quizzes behind a range of cards are
 * listed and when several files share one title.
 */
#include "builder/render/quiz_parts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(QuizPartsTest, TheSharedTitleAndTheQuizzesOfASection) {
    // b.sqa has no card: it is part of no section, nor of the title.
    const std::vector<QuizPart> parts = {
        {"Europe", "a.sqa", 0, 12}, {"", "b.sqa", 12, 0},       {"Asia", "c.sqa", 12, 5},
        {"", "d.sqa", 17, 3},       {"Europe", "e.sqa", 20, 4},
    };
    // The end is exclusive. Cards 10 to 19 touch a.sqa (0 to 11), c.sqa (12 to 16) and d.sqa (17
    // to 19), which goes by its file name for want of a title; e.sqa starts at 20 and stays out.
    const struct {
        int first;
        int end;
        std::string quizzes;
    } sections[] = {
        {0, 10, "Europe"}, {10, 20, "Europe, Asia, d.sqa"}, {20, 24, "Europe"},
        {24, 24, ""},      {11, 13, "Europe, Asia"},
    };
    for (const auto& row : sections) {
        EXPECT_EQ(QuizzesOfCards(parts, row.first, row.end), row.quizzes)
            << row.first << " to " << row.end;
    }

    // A title is shared only if every file with cards has that same title; one untitled file among
    // them leaves it empty.
    const struct {
        const char* name;
        std::vector<QuizPart> parts;
        std::string title;
    } titles[] = {
        {"none", {}, ""},
        {"one file", {{"Europe", "a.sqa", 0, 1}}, "Europe"},
        {"one title", {{"Europe", "a.sqa", 0, 1}, {"Europe", "b.sqa", 1, 1}}, "Europe"},
        {"two titles", {{"Europe", "a.sqa", 0, 1}, {"Asia", "b.sqa", 1, 1}}, ""},
        {"a file without cards does not count",
         {{"", "a.sqa", 0, 0}, {"Europe", "b.sqa", 0, 1}},
         "Europe"},
        {"one without a title", {{"Europe", "a.sqa", 0, 1}, {"", "b.sqa", 1, 1}}, ""},
    };
    for (const auto& row : titles)
        EXPECT_EQ(SharedTitle(row.parts), row.title) << row.name;
}

}  // namespace
