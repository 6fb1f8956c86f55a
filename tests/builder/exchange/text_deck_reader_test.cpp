/*
 * Feeds ReadDeck whole decks as byte strings and compares the deck name, the cards and the
 * reported losses, or the reason for a refusal. CardsOf and LossesOf turn a result into plain
 * pairs that compare and print easily, and DeckOf unwraps a read that has to succeed. After the
 * tables of formats and refusals come the limits: number of cards, cards left out, size of the
 * quiz file and length of a field. One test takes the cards on through QuizTextOfDeck and
 * LoadQuizFileAt, so that the reader's size count is held against what the loader accepts.
 */
#include "builder/exchange/text_deck_reader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

#include "builder/exchange/import_command.h"
#include "core/card_store.h"
#include "core/quiz_limits.h"
#include "core/quiz_loader.h"
#include "core/utf8_validation.h"
#include "tests/support/cards.h"
#include "tests/support/file_bytes.h"
#include "tests/support/scratch_folder.h"

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;
using Losses = std::vector<std::pair<std::size_t, std::string>>;

Pairs CardsOf(const TextDeck& read) {
    Pairs pairs;
    for (const DeckCard& card : read.cards)
        pairs.emplace_back(card.question, card.answer);
    return pairs;
}

// Keeps the order in which the losses were reported, so the comparisons check that order as well
// as the lines and messages.
Losses LossesOf(const TextDeck& read) {
    Losses losses;
    for (const DeckLoss& loss : read.losses)
        losses.emplace_back(loss.line, loss.message);
    return losses;
}

// The deck of bytes that must read as one.
TextDeck DeckOf(std::string_view bytes) {
    // EXPECT rather than ASSERT, because ASSERT can only be used in a function that returns void.
    // After a failed read the caller gets an empty deck, and its own checks on sizes fail in turn.
    DeckRead read = ReadDeck(bytes);
    EXPECT_TRUE(read) << read.reason();
    return read ? std::move(read).value() : TextDeck{};
}

std::string Repeat(std::string_view piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i)
        text += piece;
    return text;
}

// Cloze deletions numbered 1 to 9 over and over, nested `depth` deep around "x".
std::string NestedCloze(int depth) {
    std::string text;
    // The numbers run 1 to 9 and start again, so depth 2000 uses nine distinct numbers, each at
    // least 222 times. The outermost deletion is c1, and the closing braces all follow the "x",
    // which makes it the innermost text.
    for (int i = 0; i < depth; ++i)
        text += "{{c" + std::to_string(i % 9 + 1) + "::";
    return text + "x" + Repeat("}}", depth);
}

// Each character takes 3 bytes, so 85 of them fill the limit of 255 exactly. With 86 the text has
// 258 bytes, and the cut drops the one character that does not fit.
const std::string kKana85 = Repeat("\xE3\x81\x82", 85);  // 255 bytes
const std::string kKana86 = Repeat("\xE3\x81\x82", 86);  // 258 bytes

// Each row is one whole input with all that must come of it. An empty list of losses is a check
// too: the reader must have had nothing to report.
TEST(DeckReaderTest, ReadsEachFormat) {
    const struct {
        const char* name;
        // Header lines decide how the columns are used. In the first row columns 1, 2, 3 and 6 are
        // claimed as guid, note type, deck and tags, so the question and answer are what is left,
        // columns 4 and 5. Without headers they are the first two columns.
        std::string input;
        // Comes from a "#deck:" line or from the column that "#deck column" points to, and is
        // empty where the input has neither.
        std::string deckName;
        // The texts are expected as card markup: a line feed inside a quoted field becomes <br>,
        // and with html off a literal "<" or "&" is written as a reference. A Cloze note gives one
        // card per distinct number, not per deletion: in the row with Paris and France c1 occurs
        // twice, and its one card hides both places while c2 stays readable.
        Pairs cards;
        Losses losses;
    } rows[] = {
        {"anki as its export writes it: meta columns, quoting, a line break in quotes",
         "#separator:tab\n#html:true\n#guid column:1\n#notetype column:2\n#deck column:3\n"
         "#tags column:6\n"
         "g1\tBasic\tFrench\t\"a \"\"quoted\"\" word\"\t\"tab\there\"\tt1\n"
         "g2\tBasic\tFrench\ttwo<br>lines\t\"first\nsecond\"\t\n"
         "g3\tBasic\tFrench\t\"#hash\"\tx\t\n"
         "# a comment between notes\n"
         "g4\tBasic\tFrench\tlast\tline\t\n",
         "French",
         {{"a \"quoted\" word", "tab\there"},
          {"two<br>lines", "first<br>second"},
          {"#hash", "x"},
          {"last", "line"}},
         {}},
        {"anki without headers",
         "front\tback\n\"quoted\ttab\"\tb2\n",
         "",
         {{"front", "back"}, {"quoted\ttab", "b2"}},
         {}},
        {"a quote at the start of a text that needs no quoting stays",
         "\"quoted\" word\tb\n\"q\"\ta\n",
         "",
         {{"\"quoted\" word", "b"}, {"\"q\"", "a"}},
         {}},
        {"mnemosyne, two fields", "q1\ta1\nq2\ta2\n", "", {{"q1", "a1"}, {"q2", "a2"}}, {}},
        {"mnemosyne vocabulary of three and four fields: the first two",
         "word\tpron\ttranslation\nw2\tp2\tt2\tnotes\n",
         "",
         {{"word", "pron"}, {"w2", "p2"}},
         {}},
        {"quizlet, CR LF line ends",
         "term\tdefinition\r\nt2\td2\r\n",
         "",
         {{"term", "definition"}, {"t2", "d2"}},
         {}},
        {"a deck named by its header, separator by name in any case",
         "#separator:Tab\n#deck:My deck\nq\ta\n",
         "My deck",
         {{"q", "a"}},
         {}},
        {"byte order mark, a separator of its own, html off",
         "\xEF\xBB\xBF#separator:@\n#html:false\na<b>&amp;@\"x@y\"\n",
         "",
         {{"a&lt;b>&amp;amp;", "x@y"}},
         {}},
        {"a separator by name",
         "#separator:Pipe\n#html:true\na&amp;|\"x|y\"\n",
         "",
         {{"a&", "x|y"}},
         {}},
        {"cloze: one card per number, hints, the back extra",
         "#separator:tab\n#notetype column:1\n"
         "Cloze\t{{c1::Paris}} is in {{c2::France::country}}, {{c1::yes}}\textra\n",
         "",
         {{"[\xE2\x80\xA6] is in France, [\xE2\x80\xA6]", "Paris is in France, yes<br>extra"},
          {"Paris is in [country], yes", "Paris is in France, yes<br>extra"}},
         {}},
        {"html: kept inline elements without attributes, blocks, media, references, script",
         "<B style=\"color:red\">bold</b> <div>next</div><img src=\"a.png\">[sound:a.mp3]"
         "&amp;&lt;&#65;&nbsp;<script>alert('<b>')</script><!-- note -->\tline1<br/>line2\n",
         "",
         {{"<b>bold</b> <br>next&<A\xC2\xA0", "line1<br>line2"}},
         {}},
        {"empty fields: a card without answer or question stays, one without both is left out",
         "q\t\n\ta\n\t\n",
         "",
         {{"q", ""}, {"", "a"}},
         {{3, "card left out: its question and answer are empty"}}},
        {"a text of 255 bytes of UTF-8 stays whole, a longer one is cut at a character",
         kKana85 + "\t" + kKana86 + "\n",
         "",
         {{kKana85, kKana85}},
         {{1, "answer of 258 bytes cut to 255"}}},
        {"references that showed as text in Anki stay references where the card would read "
         "markup, and a Mnemosyne field's too",
         "&lt;b&gt;bold?&lt;/b&gt; &amp;amp; &amp;x &lt; y\t&lt;br&gt; &amp;#65;\n",
         "",
         {{"&lt;b>bold?&lt;/b> &amp;amp; &x < y", "&lt;br> &amp;#65;"}},
         {}},
        {"an unclosed quote is reported where it opens, with the lines it took in",
         "#separator:tab\n#html:true\nq1\ta1\nq2\t\"a2\nq3\ta3\nq4\ta4\n",
         "",
         {{"q1", "a1"}, {"q2", "a2<br>q3\ta3<br>q4\ta4<br>"}},
         {{4,
           "the quote that opens a field here is never closed: the field takes in 3 lines "
           "after this one, to the end of the file"}}},
        {"an unclosed script or style takes the rest of its field, and says so",
         "before<script>x\tafter<style>y\n<!-- open\tok\n",
         "",
         {{"before", "after"}, {"", "ok"}},
         {{1,
           "the <script> in the question is never closed: the rest of the question is left "
           "out"},
          {1, "the <style> in the answer is never closed: the rest of the answer is left out"},
          {2,
           "the comment in the question is never closed: the rest of the question is left "
           "out"}}},
        {"a card that comes out empty is reported, for each Cloze number too",
         "<script>a</script>\t<img src=x>\n<style>{{c1::a}}{{c2::b}}</style>\t\n",
         "",
         {},
         {{1, "card left out: its question and answer are empty"},
          {2, "card left out: its question and answer are empty"},
          {2, "card left out: its question and answer are empty"}}},
        {"a Cloze nested 2000 deep: one card per number, each hiding all within it",
         "#separator:tab\n" + NestedCloze(2000) + "\tback\n",
         "",
         Pairs(9, {"[\xE2\x80\xA6]", "x<br>back"}),
         {}},
        {"a line break that is a character reference is a line break too",
         "a&#10;b\tc\n",
         "",
         {{"a<br>b", "c"}},
         {}},
    };
    // A generous bound, far above what linear reading takes; speed is the benchmark's.
    alarm(20);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const DeckRead made = ReadDeck(row.input);
        // ASSERT, since the next line takes the value, which a refused read does not have.
        ASSERT_TRUE(made) << made.reason();
        const TextDeck& read = made.value();
        EXPECT_EQ(read.deckName, row.deckName);
        EXPECT_EQ(CardsOf(read), row.cards);
        EXPECT_EQ(LossesOf(read), row.losses);
    }
    // Cancels the pending alarm; otherwise its signal would end the process during whichever later
    // test is running when the 20 seconds are up.
    alarm(0);
}

// A refusal covers the whole deck: in the rows with a NUL or CP932 bytes the first line alone
// would make a good card, yet no deck comes back.
TEST(DeckReaderTest, RefusesWhatIsNoneOfTheFormats) {
    const struct {
        const char* name;
        // The row with the NUL byte passes a length, because a std::string made from the bare
        // literal would end at the NUL and the reader would never see it.
        std::string input;
        std::string refusal;
    } rows[] = {
        {"a NUL byte", std::string("q\ta\nb\0c\td\n", 11),
         "line 2 holds a NUL byte: this is no text file"},
        {"CP1252 text", "caf\xE9\tcoffee\n",
         "byte \\xE9 on line 1 is not UTF-8, and these formats are UTF-8 text: save the file as "
         "UTF-8"},
        {"CP932 text", "q\ta\n\x93\xFA\x96\x7B\tJapan\n",
         "byte \\x93 on line 2 is not UTF-8, and these formats are UTF-8 text: save the file as "
         "UTF-8"},
        {"no tab anywhere", "just some text\nand more\n",
         "no line holds a question and an answer with a tab between them, and no Anki header "
         "line names a separator"},
        {"an empty file", "",
         "no line holds a question and an answer with a tab between them, and no Anki header "
         "line names a separator"},
        {"a separator of two characters", "#separator:ab\nq\ta\n",
         "the separator \"ab\" is not one that is read"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const DeckRead read = ReadDeck(row.input);
        EXPECT_FALSE(read);
        // Compared in full, so a new wording in the reader has to be made here too. Where a byte
        // is at fault, the reason names its line, counted from 1.
        EXPECT_EQ(read.reason(), row.refusal);
    }
}

TEST(DeckReaderTest, StopsReadingAtTheCardLimitAndSaysWhere) {
    const std::string message =
        "cards left out from here on: a quiz file holds at most 6001 "
        "cards, and the rest of the deck is not read";
    const struct {
        int cards;
        Losses losses;
    } rows[] = {
        {kMaxCards, {}},
        {kMaxCards + 2, {{6002, message}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.cards);
        std::string input;
        for (int i = 0; i < row.cards; ++i)
            input += "q" + std::to_string(i) + "\ta\n";
        const TextDeck read = DeckOf(input);
        // Has to stop the test on a mismatch: back() on an empty vector is undefined.
        ASSERT_EQ(read.cards.size(), static_cast<std::size_t>(kMaxCards));
        EXPECT_EQ(read.cards.back().question, "q6000");
        EXPECT_EQ(LossesOf(read), row.losses);
    }
}

// Cards left out cost their reading but count toward no limit of the quiz file: past so
// many, the reading stops and says so. Texts that are cut do not stop it.
TEST(DeckReaderTest, StopsReadingAfterSoManyCardsLeftOutButNotForCutTexts) {
    const TextDeck empty = DeckOf("q\ta\n" + Repeat("\t\n", kMaxCardsLeftOut + 5));
    ASSERT_EQ(empty.cards.size(), 1u);
    ASSERT_EQ(empty.losses.size(), kMaxCardsLeftOut + 1);
    EXPECT_EQ(empty.losses.back().line, kMaxCardsLeftOut + 1);
    EXPECT_EQ(empty.losses.back().message,
              "the reading stops here: 6001 cards were left out up to this line, and the rest of "
              "the deck is not read");

    const std::string longText = Repeat("y", 300);
    // Both texts of a line are cut, so 2000 lines give 4000 losses while all the cards are kept.
    // At 512 bytes a card they also stay well below the size limit of the quiz file.
    const TextDeck cut = DeckOf(Repeat(longText + "\t" + longText + "\n", 2000));
    EXPECT_EQ(cut.cards.size(), 2000u);
    EXPECT_EQ(cut.losses.size(), 4000u);
}

TEST(DeckReaderTest, StopsWhereTheQuizFileWouldPassItsSizeLimit) {
    const std::string text = Repeat("x", static_cast<int>(kMaxTextLength));
    // A full card takes 255 + 255 bytes and two line feeds, 512 in all. Of the 1536254 bytes, 2999
    // such cards use 1535488 and leave 766, from which the header and password lines are still to
    // be paid. That is too little for card 3000, although the limit on the number of cards is far
    // away.
    std::string input;
    for (int i = 0; i < 3001; ++i)
        input += text + "\t" + text + "\n";
    const TextDeck read = DeckOf(input);
    // The longest header line, the password line and 2999 cards of two full lines fit.
    ASSERT_EQ(read.cards.size(), 2999u);
    // ASSERT, because losses[0] is read next.
    ASSERT_EQ(read.losses.size(), 2u);
    EXPECT_EQ(read.losses[0].line, 3000u);
    EXPECT_EQ(read.losses[0].message,
              "card left out: the quiz file would pass 1536254 bytes, more than the viewer reads");
}

// 2999 cards of two full lines and the longest header leave 509 bytes: a last card of 507
// bytes and its two line feeds fill the quiz file to its last byte, which the viewer still
// reads whole; one byte more and that card is left out.
TEST(DeckReaderTest, ADeckThatFillsTheQuizFileExactlyIsImportedWhole) {
    const std::string text = Repeat("x", static_cast<int>(kMaxTextLength));
    std::string fullCards;
    for (int i = 0; i < 2999; ++i)
        fullCards += text + "\t" + text + "\n";
    // The reader does not know which title the quiz will get and allows for the longest one. Only
    // with a title of that length does the finished file come right up to the limit.
    const std::string longestTitle(kMaxLineBytes - 4, 't');  // after "QAU "
    const struct {
        const char* name;
        // The last question has 255 bytes. With an answer of 252 and two line feeds the card takes
        // 509 bytes, just what is left; with 253 it takes 510 and is left out.
        std::size_t lastAnswerBytes;
        std::size_t cards;
    } rows[] = {
        {"to the last byte", 252, 3000},
        {"one byte over", 253, 2999},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const TextDeck read =
            DeckOf(fullCards + text + "\t" + std::string(row.lastAnswerBytes, 'y') + "\n");
        ASSERT_EQ(read.cards.size(), row.cards);
        // No loss when all 3000 cards fit, one when the last is left out.
        EXPECT_EQ(read.losses.size(), 3000 - row.cards);
        const std::string quiz = QuizTextOfDeck(longestTitle, read.cards);
        // The reader decides by its own count, before any quiz text exists; this checks that count
        // against the text really written.
        ASSERT_LE(quiz.size(), kMaxQuizFileBytes);
        const ScratchFolder folder;
        WriteBytes(folder / "deck.sqa", quiz);
        const LoadedQuizFile loaded = LoadQuizFileAt(folder / "deck.sqa");
        EXPECT_EQ(loaded.result, LoadResult::kLoaded);
        ASSERT_EQ(loaded.cards.size(), row.cards);
        // Shows that the last card was not cut short in loading: it is the 252 byte answer if that
        // card was taken, otherwise the full answer of card 2999.
        EXPECT_EQ(loaded.cards.back().answer.size(),
                  row.cards == 3000 ? row.lastAnswerBytes : kMaxTextLength);
    }
}

// The field is cut to its first 16384 bytes before its markup is read, so the closing </b> is
// never seen. What remains is "<b>" and 16381 times "y", hence the 16384 bytes in the message. The
// second cut, to 255, leaves the tag and 252 letters.
TEST(DeckReaderTest, FieldsLongerThanTheReadLimitAreCutBeforeTheirMarkup) {
    const std::string field = "<b>" + Repeat("y", static_cast<int>(kMaxDeckFieldBytes)) + "</b>";
    const TextDeck read = DeckOf(field + "\tok\n");
    ASSERT_EQ(read.cards.size(), 1u);
    EXPECT_EQ(read.cards[0].question, "<b>" + Repeat("y", 252));
    EXPECT_EQ(LossesOf(read), (Losses{{1, "question of 16384 bytes cut to 255"}}));

    // The deletions past the part that is read make no card (here c2 and c3): that is told.
    const std::string clozes = Repeat("{{c1::a}} ", 1700) + "{{c2::b}} {{c3::c}}";
    const TextDeck cloze = DeckOf("#separator:tab\n" + clozes + "\tback\n");
    ASSERT_EQ(cloze.cards.size(), 1u);
    // The part that is read holds 1638 whole deletions and the 4 bytes "{{c1". On the question
    // side each becomes "[\xE2\x80\xA6] ", 6 bytes: 1638 * 6 + 4 = 9832. On the answer side each
    // becomes "a ", 2 bytes, and "<br>back" adds 8: 1638 * 2 + 4 + 8 = 3288.
    EXPECT_EQ(LossesOf(cloze),
              (Losses{{2,
                       "question longer than 16384 bytes: it is read up to there, and cloze "
                       "deletions after that make no card"},
                      {2, "question of 9832 bytes cut to 255"},
                      {2, "answer of 3288 bytes cut to 255"}}));
}

}  // namespace
