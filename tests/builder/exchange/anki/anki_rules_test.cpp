/*
 * Checks which changes to a card keep its guid and which give it a new one. The guids of a first
 * list serve as the expected values for lists with edited, moved or added cards, and the text
 * export is then compared under two folder names.
 */
#include "builder/exchange/anki/anki_rules.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "builder/exchange/deck_format.h"

namespace {

TEST(CardGuidTest, KeepsANoteThroughWhatDoesNotMakeItAnotherCard) {
    const std::vector<ExportCard> before = {
        {"q", "a1", "f.sqa", 3}, {"q", "a2", "f.sqa", 5}, {"other", "x", "f.sqa", 7}};
    const auto guids = CardGuids(before);
    ASSERT_EQ(guids.size(), 3u);
    EXPECT_EQ(std::set<std::string>(guids.begin(), guids.end()).size(), 3u)
        << "a repeated question in one file is another note";
    for (const std::string& guid : guids) {
        EXPECT_EQ(guid.size(), 16u);
        EXPECT_EQ(guid.find_first_not_of("0123456789abcdef"), std::string::npos);
    }

    // Repeated questions are told apart by their order in the file, not by answer or line: the
    // first "q" keeps guids[0] although its answer and line have changed, and the second keeps
    // guids[1].
    const struct {
        const char* name;
        std::vector<ExportCard> after;
        std::vector<std::string> guids;
    } rows[] = {
        {"an edited answer and a card moved down its file",
         {{"other", "x", "f.sqa", 3}, {"q", "new answer", "f.sqa", 5}, {"q", "a2", "f.sqa", 9}},
         {guids[2], guids[0], guids[1]}},
        {"a card added before", {{"new", "n", "f.sqa", 1}, before[0]}, {"", guids[0]}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto after = CardGuids(row.after);
        for (std::size_t i = 0; i < after.size(); ++i) {
            // An empty expected guid marks a card that was not in the first list, so there is
            // nothing to compare it with.
            if (!row.guids[i].empty())
                EXPECT_EQ(after[i], row.guids[i]) << i;
        }
    }
    // The same question in another file is another note: Anki matches guids across the
    // whole collection.
    EXPECT_NE(CardGuids({{"q", "a", "g.sqa", 3}})[0], guids[0]);
    // The folder's name takes no part: the text export of a renamed folder keeps them.
    const ExportText first = ExportCards(ExportFormat::kAnki, "French", before).value();
    const ExportText renamed = ExportCards(ExportFormat::kAnki, "French verbs", before).value();
    // The comparison starts at this header line, as the lines before it may differ with the
    // folder's name.
    EXPECT_EQ(first.text.substr(first.text.find("\n#if")),
              renamed.text.substr(renamed.text.find("\n#if")));
}

}  // namespace
