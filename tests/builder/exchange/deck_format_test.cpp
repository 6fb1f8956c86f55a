#include "builder/exchange/deck_format.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "builder/exchange/anki/apkg_reader.h"
#include "builder/exchange/text_deck_reader.h"
#include "builder/markup/card_markup.h"

namespace {

// The round trip, folder → each format → folder: every card comes back as the book showed
// it, or is on a line of the export's report or of the import's.
TEST(DeckRoundTripTest, ExportThenImportGivesTheSameCards) {
    std::string full;  // 255 bytes
    for (int i = 0; i < 127; ++i)
        full += "\xC3\xA9";
    full += 'a';
    const std::vector<ExportCard> cards = {
        {"plain", "text", "a.sqa", 3},
        {"#hash first", "\"quoted\" answer", "a.sqa", 5},
        {"<b>bold</b> and <i>it</i>", "line<br>break", "a.sqa", 7},
        {"a < b & c > d", "x", "a.sqa", 9},
        {"same", "one", "b c.sqa", 3},
        {"same", "two", "b c.sqa", 5},
        {full, full, "b c.sqa", 7},
        {"\"q\"", "a \"b\" c", "b c.sqa", 9},
        {"tab\there", "", "b c.sqa", 11},
        {"trailing", "space ", "b c.sqa", 13},
        {"<script>x</script>", "<div>y</div>", "b c.sqa", 15},
        {"{{c1::Paris}} typed", "literal", "c.sqa", 3},
        {"&lt;b&gt; as text", "<img src=\"x.png\">", "c.sqa", 5},
        {"bell\x07", "escape\x1b", "c.sqa", 7},
        {"<script>alert(1)</script>", "&amp;", "c.sqa", 9},
    };
    // The package is read by the import's package reader: one deck, named as exported.
    const auto readBack = [](ExportFormat format, const std::string& bytes) {
        if (format == ExportFormat::kQuizlet)
            return ReadQuizletDeck(bytes, {});
        if (format != ExportFormat::kApkg)
            return ReadDeck(bytes);
        const PackageRead package = ReadDeckPackageBytes(bytes);
        if (!package)
            return DeckRead::Refused(package.reason());
        if (package.value().decks.size() != 1)
            return DeckRead::Refused("not one deck");
        const PackageDeck& deck = package.value().decks.front();
        return DeckRead::Made({deck.name, deck.cards, deck.losses, {}, {}});
    };
    for (const ExportFormat format : {ExportFormat::kAnki, ExportFormat::kApkg,
                                      ExportFormat::kMnemosyne, ExportFormat::kQuizlet}) {
        SCOPED_TRACE(std::string(ExportFormatName(format)));
        const ExportText out = ExportCards(format, "deck", cards).value();
        const DeckRead made = readBack(format, out.text);
        ASSERT_TRUE(made) << made.reason();
        const TextDeck& read = made.value();
        if (format == ExportFormat::kAnki || format == ExportFormat::kApkg) {
            EXPECT_EQ(read.deckName, "deck");
        }
        std::size_t next = 0;
        std::size_t same = 0;
        for (const ExportCard& card : cards) {
            bool reported = false;
            bool leftOut = false;
            for (const ExportNote& note : out.notes) {
                if (note.file == card.file && note.line == card.line) {
                    reported = true;
                    leftOut = leftOut || note.message.starts_with("card left out");
                }
            }
            if (leftOut)
                continue;
            ASSERT_LT(next, read.cards.size());
            const DeckCard& back = read.cards[next++];
            for (const DeckLoss& loss : read.losses)
                reported = reported || loss.line == back.line;
            const bool shownAlike = CardXhtml(back.question) == CardXhtml(card.question) &&
                                    CardXhtml(back.answer) == CardXhtml(card.answer);
            same += shownAlike ? 1 : 0;
            EXPECT_TRUE(shownAlike || reported) << card.file << ":" << card.line << " came back as "
                                                << back.question << " / " << back.answer;
        }
        EXPECT_EQ(next, read.cards.size());
        // Most cards come back as they were: only what a format cannot hold is reported.
        EXPECT_GE(same, cards.size() - 5);
    }
}

}  // namespace
