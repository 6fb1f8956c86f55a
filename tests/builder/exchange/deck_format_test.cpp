/*
 * Sends one list of cards through each format's writer and back through the reader, then walks
 * both lists side by side. The writer's notes, matched by file and line, decide how strictly a
 * card is compared: without a note its texts must be equal, with one it need only be there, and a
 * card left out is skipped.
 */
#include "builder/exchange/deck_format.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "builder/exchange/anki/apkg_reader.h"
#include "builder/exchange/text_deck_reader.h"

namespace {

// What each format's writer holds is what the import's reader gives back (the package's
// through the package reader), but for what the writer reported it could not hold.
TEST(DeckRoundTripTest, ExportThenImportGivesTheSameCards) {
    std::string full;  // 255 bytes
    // 127 characters of two bytes and the 'a' are 127 * 2 + 1 = 255 bytes, the length to which an
    // import cuts.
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
    };
    // The package is read by the import's package reader: one deck, named as exported.
    const auto readBack = [](ExportFormat format, const std::string& bytes) {
        // ReadDeck is not told the format: it has to know the text formats by their bytes.
        if (format != ExportFormat::kApkg)
            return ReadDeck(bytes);
        const PackageRead package = ReadDeckPackageBytes(bytes);
        if (!package)
            return DeckRead::Refused(package.reason());
        if (package.value().decks.size() != 1)
            return DeckRead::Refused("not one deck");
        const PackageDeck& deck = package.value().decks.front();
        return DeckRead::Made({deck.name, deck.cards, deck.losses, {}});
    };
    for (const ExportFormat format : {ExportFormat::kAnki, ExportFormat::kApkg,
                                      ExportFormat::kMnemosyne, ExportFormat::kQuizlet}) {
        SCOPED_TRACE(std::string(ExportFormatName(format)));
        const ExportText out = ExportCards(format, "deck", cards).value();
        const DeckRead made = readBack(format, out.text);
        ASSERT_TRUE(made) << made.reason();
        const TextDeck& read = made.value();
        EXPECT_TRUE(read.losses.empty());
        // Only Anki's two formats are held to the deck's name.
        if (format == ExportFormat::kAnki || format == ExportFormat::kApkg) {
            EXPECT_EQ(read.deckName, "deck");
        }
        // Index of the next card read back. It moves only for cards that the writer kept, so a
        // change of order fails as well.
        std::size_t next = 0;
        for (const ExportCard& card : cards) {
            bool reported = false;
            bool leftOut = false;
            for (const ExportNote& note : out.notes) {
                if (note.file == card.file && note.line == card.line) {
                    reported = true;
                    // Depends on the wording of the writer's message: any other note means that
                    // the card was written with a change.
                    leftOut = leftOut || note.message.starts_with("card left out");
                }
            }
            if (leftOut)
                continue;
            ASSERT_LT(next, read.cards.size());
            const DeckCard& back = read.cards[next++];
            if (!reported) {
                EXPECT_EQ(back.question, card.question) << card.file << ":" << card.line;
                EXPECT_EQ(back.answer, card.answer) << card.file << ":" << card.line;
            }
        }
        // Nothing may follow the last card expected.
        EXPECT_EQ(next, read.cards.size());
    }
}

}  // namespace
