/*
 * Tests the merged quiz file: a plain header line with the name, then the password line and two
 * lines for each card, scrambled. Its bytes are compared once Unscrambled has undone the
 * scrambling, and are also loaded from a scratch folder to show that writer and loader agree. The
 * size test holds MergedTextLength, MergedQuizBytes and CardsThatFitMergedQuiz to one limit,
 * kMaxQuizFileBytes.
 */
#include "builder/render/merged_quiz.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "core/card_store.h"
#include "core/quiz_limits.h"
#include "core/quiz_loader.h"
#include "core/scrambler.h"
#include "tests/builder/builder_test_support.h"

namespace {

const std::vector<Card> kCards = {
    {"chat", "cat"},
    {"", "empty question"},
    {"\xE6\x97\xA5\xE6\x9C\xAC", "Japan"},
    {"say \"hi\" \\", "</script>"},
};

class MergedQuizWriterTest : public ::testing::Test {
  protected:
    // Declared before cards, since members are initialised in this order and the reference binds
    // to *store. GoogleTest builds a new fixture for each test, so clearing or refilling the store
    // reaches no other test.
    std::unique_ptr<CardStore> store = StoreOf(kCards);
    CardStore& cards = *store;

    // The merged file's text with the scrambling undone.
    static std::string Unscrambled(std::string bytes) {
        UnscrambleText(bytes.data(), bytes.size());
        return bytes;
    }
};

TEST(MergedQuizFileNameTest, IsTheOutputNameBetweenPrefixAndExtension) {
    EXPECT_EQ(MergedQuizFileName("set1"), "e_set1.sqa");
    EXPECT_EQ(MergedQuizFileName(""), "e_.sqa");
    EXPECT_EQ(MergedQuizFileName("Q&A \xC3\x9C"), "e_Q&A \xC3\x9C.sqa");
}

TEST_F(MergedQuizWriterTest, TheHeaderStaysPlainAndTheRestIsScrambled) {
    const std::string bytes = MergedQuizBytes(cards, "set1", "");
    const std::string expected =
        "QA* set1\n\nchat\ncat\n\nempty question\n\xE6\x97\xA5\xE6\x9C\xAC\nJapan\n"
        "say \"hi\" \\\n</script>\n";
    ASSERT_EQ(bytes.size(), expected.size());
    EXPECT_EQ(bytes.substr(0, 9), "QA* set1\n");
    EXPECT_NE(bytes, expected);
    // The whole file goes in, header included, so the unscrambling must leave the first line as it
    // is.
    EXPECT_EQ(Unscrambled(bytes), expected);
    EXPECT_EQ(MergedTextLength(cards, "set1", "", cards.count), expected.size());
}

TEST_F(MergedQuizWriterTest, TheViewerLoadsTheSameCardsInTheSameOrder) {
    ScratchFolder folder;
    const std::string path = folder / "e_set1.sqa";
    WriteBytes(path, MergedQuizBytes(cards, "set1", ""));
    const LoadedQuizFile loaded = LoadQuizFileAt(path);
    ASSERT_EQ(loaded.result, LoadResult::kLoaded);
    EXPECT_TRUE(loaded.passwordLines.empty()) << "no password was set";
    EXPECT_EQ(loaded.title, "set1");
    // The empty question must stay a line of its own: if it were dropped, the lines after it would
    // pair up wrongly.
    EXPECT_EQ(loaded.cards, kCards);
}

// The second line is the password line as given, and the length counts it.
TEST_F(MergedQuizWriterTest, ThePasswordLineIsWrittenAsGiven) {
    for (const char* passwordLine : {"", "secret", "p\xE4ss"}) {  // legacy code page bytes
        const std::string text = Unscrambled(MergedQuizBytes(cards, "pw", passwordLine));
        const std::size_t lineStart = text.find('\n') + 1;
        // Runs from after the header's line feed to the next one; for an empty password line both
        // are the same position and the length is 0.
        EXPECT_EQ(text.substr(lineStart, text.find('\n', lineStart) - lineStart), passwordLine);
        EXPECT_EQ(MergedTextLength(cards, "pw", passwordLine, cards.count), text.size())
            << passwordLine;
    }
}

TEST_F(MergedQuizWriterTest, AnEmptyNameGivesAnEmptyTitle) {
    EXPECT_EQ(MergedQuizBytes(cards, "", "").substr(0, 5), "QA* \n");
}

TEST_F(MergedQuizWriterTest, AnEmptyStoreGivesHeaderAndPasswordLineOnly) {
    ClearCardStore(cards);
    // Compared without Unscrambled: the line feed that ends the password line is the same byte
    // scrambled or not.
    EXPECT_EQ(MergedQuizBytes(cards, "none", ""), "QA* none\n\n");
}

// The viewer reads a file of kMaxQuizFileBytes bytes whole, and not one byte more.
TEST_F(MergedQuizWriterTest, TheCardsThatFitEndAtTheLastByteTheViewerReads) {
    const std::string longText(kMaxTextLength, 'x');
    FillCardStore(cards, std::vector<Card>(kMaxCards, {longText, longText}));
    // "QA* full\n" and "\n", then 512 bytes a card.
    const int fitting = static_cast<int>((kMaxQuizFileBytes - 10) / 512);
    EXPECT_EQ(CardsThatFitMergedQuiz(cards, "full", ""), fitting);
    EXPECT_LE(MergedTextLength(cards, "full", "", fitting), kMaxQuizFileBytes);
    EXPECT_GT(MergedTextLength(cards, "full", "", fitting + 1), kMaxQuizFileBytes);

    // A store whose merged file is exactly that long: every card fits. A password line
    // one byte longer leaves the last card out.
    const std::size_t header = MergedTextLength(cards, "edge", "", 0);
    const std::size_t rest = kMaxQuizFileBytes - header - static_cast<std::size_t>(fitting) * 512;
    // Even an empty card takes two bytes, a line feed for each side, so a smaller gap could not be
    // filled exactly.
    ASSERT_GE(rest, 2u);
    std::vector<Card> edge(static_cast<std::size_t>(fitting), {longText, longText});
    // The question's rest - 2 letters, its line feed and the empty answer's line feed make exactly
    // rest bytes.
    edge.push_back({std::string(rest - 2, 'q'), ""});
    FillCardStore(cards, edge);
    EXPECT_EQ(MergedTextLength(cards, "edge", "", cards.count), kMaxQuizFileBytes);
    EXPECT_EQ(MergedQuizBytes(cards, "edge", "").size(), kMaxQuizFileBytes);
    EXPECT_EQ(CardsThatFitMergedQuiz(cards, "edge", ""), fitting + 1);
    EXPECT_EQ(CardsThatFitMergedQuiz(cards, "edge", "p"), fitting);
}

}  // namespace
