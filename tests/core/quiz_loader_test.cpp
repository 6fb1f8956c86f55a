/*
 * Runs quiz texts through LoadQuizFile by way of temporary files and compares the title, the cards
 * and the passwords asked for with what the text should give. Where a test needs the report or the
 * observer, it first loads the file, then calls LoadCardPairs again on the bytes left in the
 * reader, starting after the header and password lines. The tests share a fixture that owns one
 * reader; a reset replaces that reader and sets the code page, so it has to come before the load
 * it is meant for.
 */
#include "core/quiz_loader.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "core/line_reader.h"
#include "core/scrambler.h"
#include "tests/core/quiz_file_fixture.h"

namespace {

// Holds the reader that a test loads into. The reader outlives each load, so a test can look at
// its slots and file buffer afterwards, or load several files in a row without a reset.
class QuizLoader : public ::testing::Test {
  protected:
    // A program that has just started, under `codePage`.
    void ResetCoreState(const char* codePage = "1252") { quiz = FreshReader(codePage); }
    // This member hides the free function of the same name, so the call needs the leading colons
    // to reach it.
    LoadOutcome LoadQuizText(const std::string& bytes, bool gateAccepts = true) {
        return ::LoadQuizText(*quiz, bytes, gateAccepts);
    }

    // GoogleTest builds a new fixture for each test, so this initializer also puts the code page
    // back to 1252 after a test that chose another.
    std::unique_ptr<QuizReader> quiz = FreshReader();
};

// A file's bytes and what loading them must give. The text is in the file's own encoding, while
// title and cards are expected in UTF-8.
struct LoadCase {
    const char* name;
    std::string text;
    std::string title;
    std::vector<Card> cards;
};

TEST_F(QuizLoader, LoadsCardsInTheOrderTheHeaderNames) {
    const std::string bom = "\xEF\xBB\xBF";
    const LoadCase cases[] = {
        {"question first", "QA  Pairs\n\nq1\na1\nq2\na2\n", "Pairs", {{"q1", "a1"}, {"q2", "a2"}}},
        {"answer first", "AQ  Pairs\n\nq1\na1\nq2\na2\n", "Pairs", {{"a1", "q1"}, {"a2", "q2"}}},
        {"crlf lines", "QA  T\r\n\r\nq1\r\na1\r\n", "T", {{"q1", "a1"}}},
        {"no final line feed", "QA  T\n\nq1\na1", "T", {{"q1", "a1"}}},
        {"leftover line is no card", "QA  T\n\nq1\na1\nq2\n", "T", {{"q1", "a1"}}},
        {"two empty lines make an empty card",
         "QA  T\n\nq1\na1\n\n\n",
         "T",
         {{"q1", "a1"}, {"", ""}}},
        {"one empty line adds nothing", "QA  T\n\nq1\na1\n\n", "T", {{"q1", "a1"}}},
        {"header only, with line feed", "QA  T\n", "T", {}},
        {"header only, without line feed", "QA  T", "T", {}},
        {"empty file", "", "", {}},
        {"four-byte header has no title", "QA  \n\nq\na\n", "", {{"q", "a"}}},
        {"carriage return cuts the title", "QA  Ti\rtle\n\nq\na\n", "Ti", {{"q", "a"}}},
        {"lone carriage return cuts a card text", "QA  T\n\nq\rx\na\n", "T", {{"q", "a"}}},
        {"byte order mark skipped", bom + "QAU T\n\nq\na\n", "T", {{"q", "a"}}},
        {"utf-8 kept under U",
         "QAU Caf\xC3\xA9\n\n\xC3\xA9t\xC3\xA9\nsummer\n",
         "Caf\xC3\xA9",
         {{"\xC3\xA9t\xC3\xA9", "summer"}}},
        {"ANSI converted",
         "QA  Caf\xE9\n\n\xE9t\xE9\nsummer\n",
         "Caf\xC3\xA9",
         {{"\xC3\xA9t\xC3\xA9", "summer"}}},
        {"byte order mark does not mean UTF-8",
         bom + "QA  Caf\xE9\n\n\xE9\nx\n",
         "Caf\xC3\xA9",
         {{"\xC3\xA9", "x"}}},
        {"undefined CP1252 byte becomes U+FFFD",
         "QA  T\n\na\x81z\nx\n",
         "T",
         {{"a\xEF\xBF\xBDz", "x"}}},
        {"invalid UTF-8 repaired under U",
         "QAU T\xFF\n\n\xFF\xFE\nx\n",
         "T\xEF\xBF\xBD",
         {{"\xEF\xBF\xBD\xEF\xBF\xBD", "x"}}},
    };
    for (const LoadCase& c : cases) {
        // A new reader for each row: cards left from the row before could otherwise hide a row
        // that loads nothing.
        ResetCoreState();
        const LoadOutcome outcome = LoadQuizText(c.text);
        EXPECT_EQ(outcome.result, LoadResult::kLoaded) << c.name;
        EXPECT_EQ(outcome.title, c.title) << c.name;
        EXPECT_EQ(outcome.cards, c.cards) << c.name;
        // The second line is empty or absent in all of these texts, and then the gate must not be
        // called at all.
        EXPECT_TRUE(outcome.passwordsAsked.empty()) << c.name;
    }
}

// A "U" file is written by hand and may hold anything; what is stored (and written on by the
// builder) is valid UTF-8, each ill-formed sequence replaced by U+FFFD.
TEST_F(QuizLoader, StoresTheTextsOfUFilesAsValidUtf8) {
    const std::string fffd = "\xEF\xBF\xBD";
    std::string acutes;  // 126 e-acute, 252 bytes
    for (int i = 0; i < 126; ++i)
        acutes += "\xC3\xA9";
    // Each row holds two card lines that must load as one card. An ill-formed sequence can give
    // several replacement characters: the overlong E0 80 AF gives three, one for each byte, while
    // the broken-off F0 9F 90 gives one for all three bytes.
    const struct {
        const char* name;
        std::string lines;  // the card lines of the file, ending in a line feed
        std::string question;
        std::string answer;
    } cases[] = {
        {"valid text stays",
         "\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x90\x9F\n\xED\x9F\xBF\xF4\x8F\xBF\xBF\n",
         "\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x90\x9F", "\xED\x9F\xBF\xF4\x8F\xBF\xBF"},
        {"lone continuation bytes", "a\x80z\n\x80\xBF\n", "a" + fffd + "z", fffd + fffd},
        {"sequence broken off", "\xE3\x81z\nx\xF0\x9F\x90\n", fffd + "z", "x" + fffd},
        {"overlong forms", "\xC0\xAF\xC1\xBF\n\xE0\x80\xAF\xF0\x8F\xBF\xBF\n",
         fffd + fffd + fffd + fffd, fffd + fffd + fffd + fffd + fffd + fffd + fffd},
        {"surrogates", "\xED\xA0\x80\n\xED\xBF\xBF\n", fffd + fffd + fffd, fffd + fffd + fffd},
        {"bytes F5 to FF and beyond U+10FFFF", "\xF5\xF8\xFE\xFF\n\xF4\x90\x80\x80\n",
         fffd + fffd + fffd + fffd, fffd + fffd + fffd + fffd},
        // 256 bytes: the line reader splits the last e-acute. Its lead byte becomes U+FFFD,
        // which no longer fits the 255 bytes and is cut; its continuation byte is the next
        // line.
        {"character split at 255 bytes", "ab" + acutes + "\xC3\xA9\n", "ab" + acutes, fffd},
        // Repairs can make a line longer than a slot: cut at a character boundary.
        {"repaired text cut to 255 bytes", std::string(255, '\xFF') + "\nx\n",
         [&] {
             // Each FF byte grows to the three bytes of U+FFFD, 765 in all, of which 85 characters
             // fill the 255 bytes exactly.
             std::string cut;
             for (int i = 0; i < 85; ++i)
                 cut += fffd;
             return cut;
         }(),
         "x"},
    };
    for (const auto& c : cases) {
        ResetCoreState();
        const LoadOutcome outcome = LoadQuizText("QAU T\n\n" + c.lines);
        // Stops the test here on a wrong count, since the next lines index the first card.
        ASSERT_EQ(outcome.cards.size(), 1u) << c.name;
        EXPECT_EQ(outcome.cards[0].question, c.question) << c.name;
        EXPECT_EQ(outcome.cards[0].answer, c.answer) << c.name;
    }
}

// The count rises by whole pairs, yet a line without a partner is still written: q2 lands in
// question slot 1 while the count stays 1. Code that walks the slots must therefore go by the
// count and not by the first empty text.
TEST_F(QuizLoader, LeftoverLineStaysInItsSlot) {
    LoadQuizText("QA  T\n\nq1\na1\nq2\n");
    EXPECT_EQ(quiz->cards.count, 1);
    EXPECT_STREQ(quiz->cards.questions[1], "q2");
    EXPECT_STREQ(quiz->cards.answers[1], "");
}

TEST_F(QuizLoader, ScrambledFileLoadsTheCardsItWasWrittenFrom) {
    std::string text = "QA* Merged\n\n";
    std::vector<Card> cards;
    for (int i = 0; i < 500; ++i) {
        cards.push_back(
            {"question " + std::to_string(i) + " \xE3\x81\x82", "answer " + std::to_string(i)});
        text += cards.back().question + "\n" + cards.back().answer + "\n";
    }
    // Scrambling moves bytes across line ends over the whole text, so it has to wait until the
    // last card is appended. The first line stays where it is, which lets the loader read the star
    // before it unscrambles the rest.
    ScrambleText(text.data(), text.size());
    const LoadOutcome outcome = LoadQuizText(text);
    EXPECT_EQ(outcome.title, "Merged");
    EXPECT_EQ(outcome.cards, cards);
    QuizStart start;
    // The header can be read again from the reader's buffer after loading. Its star mark gives no
    // conversion, so the UTF-8 bytes in the questions must come through unchanged.
    ReadQuizStart(quiz->file, start);
    EXPECT_EQ(start.header.conversion, LineConversion::kNone);
}

// One reader, files of each kind in turn: each is read by its own header, never by the
// one read before it.
TEST_F(QuizLoader, EachFileSetsItsOwnConversion) {
    // The same byte E9 is the question in each file, and the header alone decides what becomes of
    // it. The first header returns at the end to show that neither the code page file nor the
    // scrambled one leaves its conversion behind.
    const struct {
        const char* header;
        Card card;
    } files[] = {
        {"QAU T", {"\xEF\xBF\xBD", "y"}},  // repaired
        {"QA  T", {"\xC3\xA9", "y"}},      // from the code page
        {"QA* T", {"\xE9", "y"}},          // as it is
        {"QAU T", {"\xEF\xBF\xBD", "y"}},
    };
    for (const auto& file : files) {
        std::string text = std::string(file.header) + "\n\n\xE9\ny\n";
        // The loader unscrambles a file with the star mark, so that one has to be scrambled here
        // first; the others are written as they are.
        if (ReadQuizHeader(file.header).scrambled())
            ScrambleText(text.data(), text.size());
        const LoadOutcome outcome = LoadQuizText(text);
        EXPECT_EQ(outcome.cards, std::vector<Card>{file.card}) << file.header;
    }
}

TEST_F(QuizLoader, ConvertsTheCodePageInForce) {
    // The code page must be set before the load. Under this one two bytes make one character, so
    // the six title bytes become three characters of three UTF-8 bytes each.
    ResetCoreState("CP932");
    // "sakana" in katakana and the kanji for fish, Shift-JIS.
    const LoadOutcome outcome = LoadQuizText("QA  \x83\x54\x83\x4A\x83\x69\n\n\x8B\x9B\nfish\n");
    EXPECT_EQ(outcome.title, "\xE3\x82\xB5\xE3\x82\xAB\xE3\x83\x8A");
    EXPECT_EQ(outcome.cards, (std::vector<Card>{{"\xE9\xAD\x9A", "fish"}}));
}

TEST_F(QuizLoader, PasswordLineGoesToTheGateUnconverted) {
    const LoadOutcome accepted = LoadQuizText("QA  T\nse\xE9same\nq\na\n", true);
    // The gate gets the raw byte E9, although the same header turns E9 into C3 A9 in titles and
    // card texts. A password comparison must work on the bytes of the file.
    EXPECT_EQ(accepted.passwordsAsked, std::vector<std::string>{"se\xE9same"});
    EXPECT_EQ(accepted.cards.size(), 1u);

    ResetCoreState();
    const LoadOutcome refused = LoadQuizText("QA  Locked\nsecret\nq\na\n", false);
    EXPECT_EQ(refused.result, LoadResult::kPasswordRefused);
    // The header is read before the gate is asked, so a refused quiz still gives its title, but no
    // card line may reach a slot.
    EXPECT_EQ(refused.title, "Locked");
    EXPECT_EQ(quiz->cards.count, 0);
    EXPECT_STREQ(quiz->cards.questions[0], "");
}

TEST_F(QuizLoader, RefusesAFileOverTheBufferAndLoadsNothing) {
    std::string text = "QA  Big\n\n";
    // Fills the file up to the limit exactly, which must still load; one more byte is refused. The
    // limit is thus the largest size allowed, not the first one refused.
    text.resize(kMaxQuizFileBytes, 'x');
    EXPECT_EQ(LoadQuizText(text).result, LoadResult::kLoaded);

    ResetCoreState();
    text.push_back('x');
    const LoadOutcome outcome = LoadQuizText(text);
    EXPECT_EQ(outcome.result, LoadResult::kTooLarge);
    // An oversized file is turned away before its header counts, unlike a refused password, which
    // leaves the title set.
    EXPECT_EQ(outcome.title, "");
    EXPECT_EQ(quiz->cards.count, 0);
}

TEST_F(QuizLoader, ReportsADirectoryAsUnreadable) {
    // On Linux a directory can be opened for reading, but reading from it fails. That gives a
    // stream with a real read error, which must not pass for an empty file, since an empty file
    // loads with no cards.
    std::FILE* directory = std::fopen("/tmp", "rb");
    ASSERT_NE(directory, nullptr);
    EXPECT_EQ(LoadQuizFile(
                  directory, [](const char*) { return true; }, *quiz),
              LoadResult::kReadFailed);
    EXPECT_EQ(quiz->cards.count, 0);
}

// Records what the pair loader tells an observer.
class RecordingObserver : public QuizReadObserver {
  public:
    void OnLine(const LineRead& line) override { lines.push_back(line); }
    void OnTextEnd(std::size_t position) override { ends.push_back(position); }
    void OnCardLimit(std::size_t position) override { limits.push_back(position); }

    std::vector<LineRead> lines;
    // Positions are collected in lists and not in a flag, so that a second call for the same end
    // or limit would show up in the size.
    std::vector<std::size_t> ends;
    std::vector<std::size_t> limits;
};

// The tables hold kMaxCards pairs; only a line that finds no slot is a limit reached.
TEST_F(QuizLoader, StopsAtTheCardLimit) {
    // The rows lie on both sides of the limit. After a full table even a bare line feed is a line
    // without a slot, so it reports the limit, while a text that ends right there does not.
    const struct {
        const char* name;
        int pairs;
        const char* after;  // written after the pairs
        bool limitReached;
    } cases[] = {
        {"one card short of the limit", kMaxCards - 1, "", false},
        {"exactly the limit", kMaxCards, "", false},
        {"the limit and an empty line left over", kMaxCards, "\n", true},
        {"the limit and a line left over", kMaxCards, "left\n", true},
        {"one card over the limit", kMaxCards + 1, "", true},
        {"five cards over the limit", kMaxCards + 5, "", true},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        ResetCoreState();
        std::string text = "QAU T\n\n";
        for (int i = 0; i < row.pairs; ++i)
            text += "q" + std::to_string(i) + "\na\n";
        text += row.after;
        LoadQuizText(text);
        const int stored = std::min(row.pairs, kMaxCards);
        EXPECT_EQ(quiz->cards.count, stored);
        // The last slot must hold the last card that fits; a loader that went on writing into it
        // would leave a later question there.
        EXPECT_EQ(std::string(quiz->cards.questions[stored - 1]), "q" + std::to_string(stored - 1));

        // The load above hands back no report, so the pairs are read a second time from the same
        // buffer, with a report and an observer attached.
        PairLoadReport report;
        RecordingObserver observer;
        QuizStart start;
        ReadQuizStart(quiz->file, start);
        std::size_t consumed = 0;
        char line[kLineBufferBytes];
        ReadLine(quiz->file.bytes + start.position, line, consumed);  // the password line
        const std::size_t first = start.position + consumed;
        EXPECT_EQ(
            LoadCardPairs(quiz->file, start.header, quiz->cards, first, 0, &report, &observer),
            stored);
        EXPECT_EQ(report.cardLimitReached, row.limitReached);
        // Reading stops for one reason: either a line found no slot or the text ended, and the
        // observer hears of just that one.
        EXPECT_EQ(observer.limits.size(), row.limitReached ? 1u : 0u);
        EXPECT_EQ(observer.ends.size(), row.limitReached ? 0u : 1u);
    }
}

TEST_F(QuizLoader, CutsLongConvertedTextsAtACharacterBoundary) {
    // 254 bytes of e-acute become 508 UTF-8 bytes: 127 whole characters fit.
    const std::string acute(254, '\xE9');
    std::string expected;
    for (int i = 0; i < 127; ++i)
        expected += "\xC3\xA9";
    // The title has 250 accented bytes, so that its header line stays within the 255 bytes of one
    // line read. The answer's leading x shifts the characters by one: 1 + 254 bytes fill the slot
    // exactly, while the question has to leave its last byte unused.
    const LoadOutcome outcome = LoadQuizText("QA  " + std::string(250, '\xE9') + "\n\n" + acute +
                                             "\nx" + std::string(253, '\xE9') + "\n");
    ASSERT_EQ(outcome.cards.size(), 1u);
    EXPECT_EQ(outcome.cards[0].question, expected);
    EXPECT_EQ(outcome.cards[0].answer, "x" + expected);
    EXPECT_LE(outcome.title.size(), kMaxTextLength);
    EXPECT_EQ(outcome.title.size() % 2, 0u);  // whole two-byte characters only

    PairLoadReport report;
    ResetCoreState();
    LoadQuizText("QA  T\n\n" + acute + "\nshort\n");
    QuizStart start;
    ReadQuizStart(quiz->file, start);
    std::size_t consumed = 0;
    char line[kLineBufferBytes];
    ReadLine(quiz->file.bytes + start.position, line, consumed);
    LoadCardPairs(quiz->file, start.header, quiz->cards, start.position + consumed, 0, &report);
    // Counts the question alone: "short" fits its slot.
    EXPECT_EQ(report.textsShortened, 1);
    EXPECT_FALSE(report.cardLimitReached);
}

// The loader stores lines straight from the buffer; it must give what the line reader and
// the converter give one line at a time.
TEST_F(QuizLoader, StoresWhatTheLineReaderAndConverterGive) {
    for (const char* header : {"QA  T", "QAU T"}) {
        const LineConversion conversion = ReadQuizHeader(header).conversion;
        std::string text = std::string(header) + "\n\n";
        // The generator starts from the same seed for both headers, so both conversions are tested
        // on the same bytes.
        std::mt19937 random(5);
        for (int i = 0; i < 400; ++i) {
            // Lengths run from 0 to 299, so some lines pass the 255-byte limit and are split into
            // two reads.
            std::string line(random() % 300, '\0');
            for (char& byte : line) {
                byte = static_cast<char>(random() % 255 + 1);
                // A line feed inside would end the line early. The carriage return put in its
                // place cuts the text instead, which is a case worth having.
                if (byte == '\n')
                    byte = '\r';
                if (random() % 997 == 0)
                    byte = '\0';  // a NUL ends a line too
            }
            text += line + (i % 3 ? "\n" : "\r\n");
        }
        ResetCoreState();
        LoadQuizText(text);
        std::vector<std::string> expected;
        // ReadLine is given no length, so the end must be marked in the buffer itself: two NUL
        // bytes follow the text.
        std::string buffer = text + std::string(2, '\0');
        std::size_t position = 0, consumed = 0;
        char line[kLineBufferBytes], converted[kLineBufferBytes], slot[kTextBytes];
        // Passes over the header and the password line, which are no card texts. A result of 0
        // means that a line was read.
        for (int skip = 0; skip < 2 && ReadLine(buffer.data() + position, line, consumed) == 0;
             ++skip) {
            position += consumed;
        }
        while (ReadLine(buffer.data() + position, line, consumed) == 0) {
            position += consumed;
            // The order matters: the line is converted first and then cut to the slot, because
            // conversion can make it longer.
            CopyLineToUtf8(line, converted, conversion);
            StoreCardText(slot, converted);
            expected.emplace_back(slot);
        }
        for (int i = 0; i < quiz->cards.count; ++i) {
            ASSERT_EQ(quiz->cards.questions[i], expected[2 * i]) << header << " card " << i;
            ASSERT_EQ(quiz->cards.answers[i], expected[2 * i + 1]) << header << " card " << i;
        }
        // The integer division drops a line left without a partner, as the loader's count does.
        EXPECT_EQ(quiz->cards.count, static_cast<int>(expected.size() / 2));
    }
}

// The observer hears of each line exactly as the line reader splits it, of what was stored
// in which slot, and of where the reading stopped; a limit is told instead of an end.
TEST_F(QuizLoader, TellsAnObserverOfEveryLineItStores) {
    const std::string acute(200, '\xE9');  // 400 bytes in UTF-8: cut to 254
    const std::string text = "q\r\n" + acute + "\nlo\rne\n" + std::string(300, 'x') + "\nab" +
                             std::string(1, '\0') + "cd\n";
    ResetCoreState();
    LoadQuizText("QA  T\n\n" + text);
    // Five bytes of "QA  T" and two line feeds.
    const std::size_t first = 7;
    const QuizHeader header = ReadQuizHeader("QA  T");
    RecordingObserver observer;
    ASSERT_EQ(LoadCardPairs(quiz->file, header, quiz->cards, first, 0, nullptr, &observer), 3);

    // The lengths follow one line through its steps: as split by the reader, as kept before a
    // carriage return, as converted to UTF-8 and as stored. For "lo", carriage return, "ne" they
    // are 5, 2, 2 and 2, while consumed is 6 with the line feed.
    struct Expected {
        LineRole role;
        int slot;
        std::size_t length, consumed, kept, converted, stored;
    };
    const Expected expected[] = {
        {LineRole::kCardFirst, 0, 1, 3, 1, 1, 1},  // CR LF
        {LineRole::kCardSecond, 0, 200, 201, 200, 400, 254},
        {LineRole::kCardFirst, 1, 5, 6, 2, 2, 2},             // a lone CR cuts the text
        {LineRole::kCardSecond, 1, 255, 255, 255, 255, 255},  // stopped at the limit
        {LineRole::kCardFirst, 2, 45, 46, 45, 45, 45},
        {LineRole::kCardSecond, 2, 2, 3, 2, 2, 2},  // a NUL ends the line
        {LineRole::kCardFirst, 3, 2, 4, 2, 2, 2},   // left over, at the end of the text
    };
    ASSERT_EQ(observer.lines.size(), std::size(expected));
    // Each line must start where the one before stopped consuming. The counts add up to 518 for
    // 517 bytes of card text, because the last row takes 4 for "cd" and its line feed; the end
    // position expected below includes that extra byte.
    std::size_t position = first;
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const LineRead& line = observer.lines[i];
        const Expected& row = expected[i];
        SCOPED_TRACE("line " + std::to_string(i));
        EXPECT_EQ(line.role, row.role);
        EXPECT_EQ(line.slot, row.slot);
        EXPECT_EQ(line.start, position);
        EXPECT_EQ(line.length, row.length);
        EXPECT_EQ(line.consumed, row.consumed);
        EXPECT_EQ(line.keptLength, row.kept);
        EXPECT_EQ(line.convertedLength, row.converted);
        EXPECT_EQ(line.storedLength, row.stored);
        // The same slot number names a question or an answer, depending on the role.
        const char* slot = (row.role == LineRole::kCardFirst ? quiz->cards.questions
                                                             : quiz->cards.answers)[row.slot];
        EXPECT_EQ(std::strlen(slot), row.stored);
        position += line.consumed;
    }
    EXPECT_EQ(observer.ends, std::vector<std::size_t>{position});
    EXPECT_TRUE(observer.limits.empty());

    RecordingObserver full;
    // Starting at the last slot leaves room for one pair, and the result counts the pairs added by
    // this call, not the slots in use. The third line finds no slot, so the limit is reported at
    // its start, 7 + 3 + 201 = 211.
    EXPECT_EQ(LoadCardPairs(quiz->file, header, quiz->cards, first, kMaxCards - 1, nullptr, &full),
              1);
    EXPECT_EQ(full.limits, std::vector<std::size_t>{first + 3 + 201});
    EXPECT_TRUE(full.ends.empty());
}

}  // namespace
