/*
 * Drives the card drill through its free functions, with FakeDrillWindow in place of the real
 * window, and checks the cursor, the shown texts, the button labels and the card order. A test
 * calls Start to fill the store, seed the generator and show the first view, then calls operations
 * and compares what reached the window. The cursor counts passed cards: it runs from 0 to the card
 * count, and that last value is an end position with no card to prompt. Shuffling changes
 * state.order and leaves the cards in the store where they are.
 */
#include "viewer/drill.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>
#include <numeric>
#include <set>
#include <string>
#include <vector>

#include "core/card_store.h"
#include "platform/crt_random.h"

namespace {

// Stands in for the main window: UpdateData(false) copies the texts into "controls", the
// section list keeps its own selection until UpdateData(true) reads it back.
class FakeDrillWindow : public DrillWindow {
  public:
    // These hold what the last UpdateData(false) delivered. Comparing them, not the m_ members,
    // shows that the drill really refreshed the window.
    std::u16string shownLine1, shownLine2, shownLine3, shownStatus;
    int listSelection = 0;
    int transfersToControls = 0;
    std::map<int, std::u16string> labels;

    // Saving reads back just the section, the one control a user can change. Loading writes
    // m_sectionIndex into the list, so the selection last read survives every refresh.
    bool UpdateData(bool saveAndValidate) override {
        if (saveAndValidate) {
            m_sectionIndex = listSelection;
        } else {
            shownLine1 = m_line1;
            shownLine2 = m_line2;
            shownLine3 = m_line3;
            shownStatus = m_status;
            listSelection = m_sectionIndex;
            ++transfersToControls;
        }
        return true;
    }
    void SetButtonText(int controlId, std::u16string_view text) override {
        labels[controlId] = std::u16string(text);
    }
    // Does what a user does, picking an entry and then jumping. The drill learns of the pick only
    // when it asks for the controls, so setting m_sectionIndex here would skip a step under test.
    void ChooseSection(Drill& drill, int index) {
        listSelection = index;
        JumpToSection(drill, *this);
    }
};

// Widens byte by byte, which is right for ASCII alone; other text needs u"" literals.
std::u16string Ascii(const std::string& text) {
    return std::u16string(text.begin(), text.end());
}
std::u16string Question(int row) {
    return u"Q" + Ascii(std::to_string(row + 1));
}
std::u16string Answer(int row) {
    return u"A" + Ascii(std::to_string(row + 1));
}

// Takes just the entries in use; those past cards.count mean nothing to the drill.
std::vector<int> Order(const Drill& drill) {
    return std::vector<int>(drill.state.order, drill.state.order + drill.cards.count);
}

std::vector<int> FileOrder(int count) {
    std::vector<int> order(count);
    std::iota(order.begin(), order.end(), 0);
    return order;
}

// Card r reads "Q<r+1>" / "A<r+1>"; the drill starts as the window's initialisation starts it.
class DrillTest : public ::testing::Test {
  protected:
    // The cursor is set after StartDrill and shown by the final ShowCards, so a test begins with
    // its own position already on display. Tests call this repeatedly to begin again.
    void Start(int count, int cursor = 0) {
        cards.count = count;
        for (int row = 0; row < count; ++row) {
            std::snprintf(cards.questions[row], kTextBytes, "Q%d", row + 1);
            std::snprintf(cards.answers[row], kTextBytes, "A%d", row + 1);
        }
        // The drill state is replaced but the window isn't: its labels, transfer count and chosen
        // section carry over from an earlier Start. Tests therefore compare transfer counts before
        // and after a step.
        drill.state = DrillState{};
        // A fixed seed makes each shuffle after this call repeatable, which the exact orders below
        // depend on.
        platform::CrtSeedRandom(1);
        StartDrill(drill);
        drill.state.cursor = cursor;
        ShowCards(drill, window);
    }
    std::unique_ptr<CardStore> store = std::make_unique<CardStore>();
    // The members must keep this order: `cards` refers into the store and `drill` is bound to
    // `cards`.
    CardStore& cards = *store;
    Drill drill{cards};
    FakeDrillWindow window;
};

using DrillOperation = void (*)(Drill&, DrillWindow&);

// Turns a key string into calls, so that one table row can describe a whole walk.
DrillOperation OperationFor(char key) {
    switch (key) {
        case '>':
            return StepForward;
        case '<':
            return StepBack;
        case ']':
            return NextSection;
        default:
            return PreviousSection;
    }
}

// cursors[i] is the position expected after keys[i], so both lists need the same length.
struct NavigationCase {
    const char* name;
    int count;
    int start;
    std::string keys;  // '>' step, '<' back, ']' next section, '[' previous section
    std::vector<int> cursors;
};

// Sections start at every tenth position. Jumping forward goes to the next start only if a card
// stands there: with 20 cards it stays at 15, although single steps reach 20. Jumping back goes to
// the start of the current section first and to the one before if already there, so 25 gives 20,
// 10, 0 and then 0 again. In the full store the last section holds a single card, and kMaxCards -
// 1 is its start.
TEST_F(DrillTest, NavigationStopsAtTheEndsAndAlwaysRefreshes) {
    const NavigationCase cases[] = {
        {"20 cards: >> from 15 stays", 20, 15, "]", {15}},
        {"20 cards: > reaches the end position and stops",
         20,
         15,
         ">>>>>>",
         {16, 17, 18, 19, 20, 20}},
        {"25 cards: >> from 22 stays", 25, 22, "]", {22}},
        {"25 cards: >> lands on section starts", 25, 0, "]]]", {10, 20, 20}},
        {"25 cards: >> from 9", 25, 9, "]", {10}},
        {"25 cards: << from the end", 25, 25, "[[[[", {20, 10, 0, 0}},
        {"25 cards: << from 5", 25, 5, "[", {0}},
        {"< at 0 stays", 25, 0, "<><", {0, 1, 0}},
        {"no cards: nothing moves", 0, 0, "><][", {0, 0, 0, 0}},
        {"25 cards: > from the last card", 25, 24, ">>", {25, 25}},
        {"full store: > past the last card stops",
         kMaxCards,
         kMaxCards - 2,
         ">>>",
         {kMaxCards - 1, kMaxCards, kMaxCards}},
        {"full store: >> to its last section, then stays",
         kMaxCards,
         kMaxCards - 6,
         "]]",
         {kMaxCards - 1, kMaxCards - 1}},
        {"full store: << from the end", kMaxCards, kMaxCards, "[[", {kMaxCards - 1, 5990}},
    };
    for (const NavigationCase& c : cases) {
        SCOPED_TRACE(c.name);
        Start(c.count, c.start);
        for (std::size_t i = 0; i < c.keys.size(); ++i) {
            const int transfers = window.transfersToControls;
            OperationFor(c.keys[i])(drill, window);
            EXPECT_EQ(drill.state.cursor, c.cursors[i]) << "after key " << i;
            // Exactly one refresh per key, including keys that can't move the cursor.
            EXPECT_EQ(window.transfersToControls, transfers + 1);
        }
    }
}

// A qaMode of 1 prompts with questions and 0 prompts with answers.
struct ViewCase {
    const char* name;
    int count;
    int cursor;
    int qaMode;
    std::u16string line1, line2, line3, status;
};

TEST_F(DrillTest, ShowsThePassedCardTheNextPromptAndTheStatus) {
    const ViewCase cases[] = {
        {"no cards", 0, 0, 1, u"", u"", u"", u"SEC: 001 NO. 0001"},
        {"start", 25, 0, 1, u"", u"", u"Q1", u"SEC: 001 NO. 0001"},
        {"middle", 25, 3, 1, u"Q3", u"A3", u"Q4", u"SEC: 001 NO. 0004"},
        {"middle, answer first", 25, 3, 0, u"A3", u"Q3", u"A4", u"SEC: 001 NO. 0004"},
        {"section start", 25, 10, 1, u"Q10", u"A10", u"Q11", u"SEC: 002 NO. 0011"},
        {"end of 25", 25, 25, 1, u"Q25", u"A25", u"", u"SEC: 003 NO. 0026"},
        {"end of 20", 20, 20, 0, u"A20", u"Q20", u"", u"SEC: 003 NO. 0021"},
        {"the last card next", 25, 24, 1, u"Q24", u"A24", u"Q25", u"SEC: 003 NO. 0025"},
        {"full store, the last card next", kMaxCards, kMaxCards - 1, 1, u"Q6000", u"A6000",
         u"Q6001", u"SEC: 601 NO. 6001"},
        {"full store, every card passed", kMaxCards, kMaxCards, 0, u"A6001", u"Q6001", u"",
         u"SEC: 601 NO. 6002"},
    };
    for (const ViewCase& c : cases) {
        SCOPED_TRACE(c.name);
        Start(c.count);
        // Set directly to reach any combination without walking there; nothing is shown until
        // ShowCards runs.
        drill.state.cursor = c.cursor;
        drill.state.qaMode = c.qaMode;
        ShowCards(drill, window);
        EXPECT_EQ(window.shownLine1, c.line1);
        EXPECT_EQ(window.shownLine2, c.line2);
        EXPECT_EQ(window.shownLine3, c.line3);
        EXPECT_EQ(window.shownStatus, c.status);
    }
}

// The button names the mode now in force, not the one a press would bring. The switch applies to
// the passed card and the prompt together, and a second press restores both.
TEST_F(DrillTest, QaSwapsTheSidesAndNamesTheModeInForce) {
    Start(25, 3);
    ToggleQaMode(drill, window);
    EXPECT_EQ(window.labels[viewer::resources::kQaButton], u"AQ");
    EXPECT_EQ(window.shownLine1, u"A3");
    EXPECT_EQ(window.shownLine2, u"Q3");
    EXPECT_EQ(window.shownLine3, u"A4");
    ToggleQaMode(drill, window);
    EXPECT_EQ(window.labels[viewer::resources::kQaButton], u"QA");
    EXPECT_EQ(window.shownLine1, u"Q3");
    EXPECT_EQ(window.shownLine2, u"A3");
    EXPECT_EQ(window.shownLine3, u"Q4");
    EXPECT_EQ(drill.state.cursor, 3);
}

TEST_F(DrillTest, WithoutCardsTheButtonsStillRelabelAndHintDoesNothing) {
    Start(0);
    EXPECT_EQ(SectionEntryCount(drill), 1);
    EXPECT_EQ(SectionEntryText(1), u"SEC: 001");

    const int transfers = window.transfersToControls;
    ShowHint(drill, window);
    // Without cards there is nothing to hint at, so not even a refresh takes place.
    EXPECT_EQ(window.transfersToControls, transfers);

    ToggleQaMode(drill, window);
    CycleShuffleMode(drill, window);
    EXPECT_EQ(window.labels[viewer::resources::kQaButton], u"AQ");
    EXPECT_EQ(window.labels[viewer::resources::kShuffleButton], u"R10");
    window.ChooseSection(drill, 0);
    EXPECT_EQ(drill.state.cursor, 0);
    EXPECT_EQ(window.shownStatus, u"SEC: 001 NO. 0001");
    // Start seeded the generator with 1, whose first value is 41. Getting it here shows that the
    // shuffle press took no number.
    EXPECT_EQ(platform::CrtRand(), 41) << "an empty shuffle draws nothing";
}

// The count is cards / 10 + 1, so 9 cards give one entry, while 10 already give two, the second of
// them leading to the end position.
TEST_F(DrillTest, SectionListHasOneEntryMoreThanFullSections) {
    const std::pair<int, int> countsAndEntries[] = {{0, 1}, {9, 1}, {10, 2}, {20, 3}, {25, 3}};
    for (const auto& [count, entries] : countsAndEntries) {
        Start(count);
        EXPECT_EQ(SectionEntryCount(drill), entries) << count << " cards";
    }
    EXPECT_EQ(SectionEntryText(3), u"SEC: 003");
    EXPECT_EQ(SectionEntryText(601), u"SEC: 601");
}

// Entry 2 of 20 cards starts at position 20, where no card is left. The list may go there,
// although the next-section button stops short of it.
TEST_F(DrillTest, LastSectionOfAFullListLeadsToTheEndPosition) {
    Start(20);
    window.ChooseSection(drill, 2);
    EXPECT_EQ(drill.state.cursor, 20);
    EXPECT_EQ(window.shownLine3, u"");
    EXPECT_EQ(window.shownStatus, u"SEC: 003 NO. 0021");
}

// Moving the cursor by other means must not move the list. The two steps back go from 21 to 20 and
// then to 10, yet the list still says entry 2, and the jump button returns to its start at 20.
TEST_F(DrillTest, SectionListKeepsTheLastChosenSection) {
    Start(25);
    window.ChooseSection(drill, 2);
    EXPECT_EQ(drill.state.cursor, 20);
    StepForward(drill, window);
    EXPECT_EQ(drill.state.cursor, 21);
    PreviousSection(drill, window);
    PreviousSection(drill, window);
    EXPECT_EQ(drill.state.cursor, 10);
    EXPECT_EQ(window.listSelection, 2);
    JumpToSection(drill, window);  // the "→" button
    EXPECT_EQ(drill.state.cursor, 20);
}

// With 25 cards the valid entries are 0 to 2, so 3 is the first one outside; -1 stands for no
// selection. The view still prompts for card 8, the one at position 7.
TEST_F(DrillTest, ASelectionOutsideTheListLeavesTheCursor) {
    for (int index : {-1, 3, 1000000}) {
        Start(25, 7);
        window.ChooseSection(drill, index);
        EXPECT_EQ(drill.state.cursor, 7) << index;
        EXPECT_EQ(window.shownLine3, u"Q8");
    }
}

// shown[i] is the visible part after press i + 1.
struct HintCase {
    const char* name;
    const char* hidden;  // UTF-8
    std::vector<std::u16string> shown;
};

// Each press adds four to the hint length and shows that many UTF-16 units of the hidden side, or
// all of it if shorter. The Japanese text has eight units and appears in two presses. In the third
// case the clef takes two units, so the first press ends after its first half and the second
// completes it.
TEST_F(DrillTest, HintGrowsByFourUtf16Units) {
    const HintCase cases[] = {
        {"six units", "abcdef", {u"abcd", u"abcdef", u"abcdef"}},
        {"units, not bytes",
         "日本語の単語です",
         {u"日本語の", u"日本語の単語です", u"日本語の単語です"}},
        {"a hint can end between the halves of a pair",
         "abc\U0001D11Ede",
         {u"abc\xD834", u"abc\U0001D11Ede"}},
        {"empty hidden side", "", {u"", u""}},
    };
    for (const HintCase& c : cases) {
        SCOPED_TRACE(c.name);
        Start(3, 1);
        // Written after Start, which fills in every card's text anew. With the cursor at 1 the
        // hidden side is that of the second card.
        std::snprintf(cards.answers[1], kTextBytes, "%s", c.hidden);
        for (std::size_t press = 0; press < c.shown.size(); ++press) {
            ShowHint(drill, window);
            EXPECT_EQ(window.shownLine1, u"[HINT]");
            EXPECT_EQ(window.shownLine2, c.shown[press]) << "press " << press;
            EXPECT_EQ(window.shownLine3, u"Q2");
            EXPECT_EQ(window.shownStatus, u"SEC: 001 NO. 0002");
        }
        // The length goes on growing past the end of the text: three presses on "abcdef" leave 12,
        // not 6.
        EXPECT_EQ(drill.state.hintLength, static_cast<int>(c.shown.size()) * kHintStep);
    }
}

// The hidden side follows the mode: with answers as prompts, the hint is cut from the question.
TEST_F(DrillTest, HintRevealsTheQuestionWhenAnswersArePrompts) {
    Start(3);
    std::snprintf(cards.questions[0], kTextBytes, "question");
    ToggleQaMode(drill, window);
    ShowHint(drill, window);
    EXPECT_EQ(window.shownLine2, u"ques");
    EXPECT_EQ(window.shownLine3, u"A1");
}

// The second hint has to begin again at four units; had the length been kept, it would show all
// eight.
TEST_F(DrillTest, AnyRefreshRestartsTheHint) {
    Start(3);
    std::snprintf(cards.answers[0], kTextBytes, "abcdefgh");
    ShowHint(drill, window);
    StepBack(drill, window);  // cannot move, refreshes all the same
    EXPECT_EQ(drill.state.cursor, 0);
    EXPECT_EQ(window.shownLine1, u"");
    EXPECT_EQ(window.shownLine2, u"");
    ShowHint(drill, window);
    EXPECT_EQ(window.shownLine2, u"abcd");
}

// At the end position no card is being asked, so the passed card stays on display and neither
// "[HINT]" nor a longer hint appears.
TEST_F(DrillTest, HintAtTheEndDoesNothing) {
    Start(3, 3);
    const int transfers = window.transfersToControls;
    ShowHint(drill, window);
    EXPECT_EQ(window.transfersToControls, transfers);
    EXPECT_EQ(window.shownLine1, u"Q3");
    EXPECT_EQ(drill.state.hintLength, 0);
}

// The order the first R10 press gives from seed 1, worked out by hand from the generator's
// first ten values (41 18467 6334 26500 19169 15724 11478 29358 26962 24464, each mod 10).
TEST_F(DrillTest, ShuffleSwapsEachPositionWithOneDrawnFromItsBlock) {
    Start(10);
    CycleShuffleMode(drill, window);
    // The values mod 10 are 1 7 4 0 9 4 8 8 2 4, and position i is swapped with the i-th of them.
    // The first swap gives 1 0 2 3 and so on, the second puts 7 at position 1, and the fourth
    // brings 3 to the front. After the tenth, which swaps positions 9 and 4, the order is the one
    // expected here.
    EXPECT_EQ(Order(drill), (std::vector<int>{3, 7, 0, 1, 2, 9, 8, 6, 4, 5}));
}

// The orders that R10, R40 and RALL give, one press after the other from seed 1, on 45
// cards: each press shuffles the order the last one left, in blocks of 10 (the last of 5),
// of 40 (the last of 5), and of all 45. Derived from the generator's sequence apart from
// this code.
TEST_F(DrillTest, EachShuffleModeGivesItsOwnOrderFromTheSeed) {
    // A difference in any press also upsets the ones after it, because each starts from the order
    // and the generator position left before. Look at the first failing label when this breaks.
    Start(45);
    const struct {
        std::u16string label;
        std::vector<int> order;
    } presses[] = {
        {u"R10", {3,  7,  0,  1,  2,  9,  8,  6,  4,  5,  15, 11, 13, 17, 12,
                  16, 19, 18, 10, 14, 21, 26, 25, 23, 22, 29, 27, 24, 28, 20,
                  37, 32, 35, 38, 31, 33, 30, 34, 36, 39, 43, 41, 42, 44, 40}},
        {u"R40",
         {13, 26, 12, 11, 5,  21, 0,  25, 23, 2,  20, 17, 7, 4,  10, 30, 33, 37, 32, 34, 27, 35, 6,
          16, 15, 28, 24, 14, 31, 19, 18, 29, 22, 38, 36, 9, 39, 8,  1,  3,  43, 44, 41, 40, 42}},
        {u"RALL",
         {15, 30, 12, 33, 16, 11, 38, 7,  13, 24, 32, 37, 21, 31, 6,  29, 42, 36, 1,  35, 2,  19, 0,
          8,  28, 44, 20, 4,  17, 41, 39, 10, 5,  23, 40, 43, 3,  26, 22, 25, 27, 18, 9,  34, 14}},
    };
    for (const auto& press : presses) {
        CycleShuffleMode(drill, window);
        SCOPED_TRACE(std::string(press.label.begin(), press.label.end()));
        EXPECT_EQ(window.labels[viewer::resources::kShuffleButton], press.label);
        EXPECT_EQ(Order(drill), press.order);
    }
    // One block for all: some card crosses the border that blocks of 40 would keep.
    const std::vector<int> all = Order(drill);
    // Under RALL position 16 holds row 42, which blocks of 40 would have kept among the last five.
    bool crossed = false;
    for (int position = 0; position < 45; ++position)
        crossed = crossed || all[position] / 40 != position / 40;
    EXPECT_TRUE(crossed);
}

// Rows of each block of `size` positions stay in that block.
void ExpectBlocksKept(const std::vector<int>& order, int size) {
    // A set drops repeated rows and a multiset keeps them, so equal sizes mean that each row
    // occurs once.
    EXPECT_EQ(std::multiset<int>(order.begin(), order.end()).size(),
              std::set<int>(order.begin(), order.end()).size())
        << "a row appears twice";
    for (std::size_t position = 0; position < order.size(); ++position) {
        // With a size of 10, position 23 must hold one of the rows 20 to 29. This compares with
        // file order, so it suits a shuffle whose earlier shuffles used blocks that fit inside the
        // present ones.
        EXPECT_EQ(order[position] / size, static_cast<int>(position) / size)
            << "position " << position << " holds row " << order[position];
    }
}

// The presses build on each other, and the check still holds because blocks of 10 lie within
// blocks of 40, and those within the whole. For RALL it comes down to every row being present
// once.
TEST_F(DrillTest, ShuffledCardsStayWithinTheirBlocks) {
    Start(95, 7);
    const struct {
        std::u16string label;
        int blockSize;
    } steps[] = {{u"R10", 10}, {u"R40", 40}, {u"RALL", 95}};
    for (const auto& step : steps) {
        CycleShuffleMode(drill, window);
        SCOPED_TRACE(std::string(step.label.begin(), step.label.end()));
        EXPECT_EQ(window.labels[viewer::resources::kShuffleButton], step.label);
        ExpectBlocksKept(Order(drill), step.blockSize);
        EXPECT_NE(Order(drill), FileOrder(95));
        EXPECT_EQ(drill.state.cursor, 7);
        // The cursor keeps its position, not its card: the prompt is whichever card now stands at
        // position 7.
        EXPECT_EQ(window.shownLine3, Question(drill.state.order[7]));
    }
}

TEST_F(DrillTest, ShortLastBlockIsShuffledOnItsOwn) {
    Start(25);
    CycleShuffleMode(drill, window);
    const std::vector<int> order = Order(drill);
    ExpectBlocksKept(order, 10);
    // The five cards left over must be the same five afterwards, in whatever order.
    EXPECT_EQ(std::set<int>(order.begin() + 20, order.end()), (std::set<int>{20, 21, 22, 23, 24}));
}

// The fourth press leads from RALL back to N, which restores the file order outright. Position 13
// then shows the thirteenth card as passed, just as before the first press.
TEST_F(DrillTest, FullCycleReturnsToFileOrderWithTheCursorInPlace) {
    Start(60, 13);
    for (int press = 0; press < 4; ++press) {
        CycleShuffleMode(drill, window);
    }
    EXPECT_EQ(window.labels[viewer::resources::kShuffleButton], u"N");
    EXPECT_EQ(drill.state.shuffleMode, 1);
    EXPECT_EQ(Order(drill), FileOrder(60));
    EXPECT_EQ(drill.state.cursor, 13);
    EXPECT_EQ(window.shownLine1, Question(12));
    EXPECT_EQ(window.shownLine2, Answer(12));
}

// Each run of the program starts the generator afresh; the same presses give the same orders.
TEST_F(DrillTest, IdenticalRunsGiveIdenticalOrders) {
    // Start inside the lambda resets both the order and the seed; without it the second run would
    // go on from the first.
    const auto run = [this] {
        Start(137);
        std::vector<std::vector<int>> orders;
        for (int press = 0; press < 9; ++press) {
            CycleShuffleMode(drill, window);
            orders.push_back(Order(drill));
        }
        return orders;
    };
    const auto first = run();
    const auto second = run();
    EXPECT_EQ(first, second);
    // Presses 1 and 5 are both R10 and both start from file order, since press 4 restored it. Only
    // the numbers drawn in between can make the two orders differ.
    EXPECT_NE(first[0], first[4]) << "a later R10 goes on drawing where the generator stands";
}

}  // namespace
