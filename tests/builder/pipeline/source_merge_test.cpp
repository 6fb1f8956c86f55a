/*
 * Runs the listing and merging of quiz files on real files in scratch folders. CollectSources
 * resolves a folder text against a start directory and returns a SourceList with a state, the
 * sorted paths and the output name. MergeSources reads those paths in order into a CardStore and
 * returns a MergeLimits that tells what was left out; MergeSource does the same for one file.
 * Cards are appended to whatever the store holds, so a test that merges several times calls
 * ClearCardStore in between.
 */
#include "builder/pipeline/source_merge.h"
#include "builder/common/path_name.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "builder/pipeline/source_folder.h"
#include "builder/render/merged_quiz.h"
#include "core/card_store.h"
#include "core/quiz_limits.h"
#include "core/text_convert.h"
#include "platform/code_page.h"
#include "tests/builder/builder_test_support.h"
#include "tests/support/ordinary_user.h"

namespace {

// Googletest builds a new fixture object for each test, so the store, the scratch folder and the
// listing start fresh every time.
class SourceMergeTest : public ::testing::Test {
  protected:
    // Files without the U header are converted from the ANSI code page. Fixing it to 1252 makes
    // the byte E9 come out as the UTF-8 pair C3 A9 in the expected cards, whatever page was set
    // before.
    void SetUp() override { platform::SetAnsiCodePage("1252"); }

    // Lists the scratch folder and merges every entry, as the create command does.
    MergeLimits CollectAndMerge() {
        sources = CollectSources({}, folder.path());
        // This has to be an EXPECT: the fatal ASSERT macros return without a value and do not
        // compile in a function that returns one.
        EXPECT_EQ(sources.state, SourceList::Folder::kListed) << sources.failure;
        return MergeSources(sources, cards);
    }

    // Members are initialised in the order of their declaration, so store has to stand before the
    // reference that is bound to its object.
    std::unique_ptr<CardStore> store = std::make_unique<CardStore>();
    CardStore& cards = *store;

    ScratchFolder folder;
    // Keeps the listing of the latest CollectAndMerge, so that a test can look at the paths after
    // the merge.
    SourceList sources;
};

TEST_F(SourceMergeTest, CardsFollowTheListingOrderAndEachFileIsReadByItsOwnHeader) {
    // Listed without regard to case: a_utf8, B_ansi, c_utf8.
    WriteBytes(folder / "c_utf8.sqa", QuizText("AQU third", "", {"r\xC3\xA9ponse", "question"}));
    // The files are written in another order than they are listed in. Plain byte order would put
    // B_ansi first, since 'B' (0x42) is less than 'a' (0x61). The capital suffix .SQA counts as
    // well.
    WriteBytes(folder / "a_utf8.sqa",
               QuizText("QAU first", "", {"\xC3\xA9t\xC3\xA9", "summer", "two", "deux"}));
    WriteBytes(folder / "B_ansi.SQA", QuizText("QA  second", "",
                                               {"\xE9"
                                                "cole",
                                                "school"}));

    CollectAndMerge();

    const std::vector<std::string> paths = {folder / "a_utf8.sqa", folder / "B_ansi.SQA",
                                            folder / "c_utf8.sqa"};
    EXPECT_EQ(sources.paths, paths);
    // The AQU file holds its answer on the first line of each pair, so the lines "r\xC3\xA9ponse",
    // "question" become a card with the question in front.
    const std::vector<Card> expected = {
        {"\xC3\xA9t\xC3\xA9", "summer"},
        {"two", "deux"},
        {"\xC3\xA9"
         "cole",
         "school"},                      // ANSI after UTF-8: converted
        {"question", "r\xC3\xA9ponse"},  // UTF-8 after ANSI: kept, answer first
    };
    EXPECT_EQ(CardsInStore(cards), expected);
}

TEST_F(SourceMergeTest, ScrambledFilesAreListedButAddNothing) {
    WriteBytes(folder / "e_old.sqa", "QA* old\n\x01\x02garbled\nmore\n");
    WriteBytes(folder / "plain.sqa", QuizText("QA  plain", "", {"q", "a"}));
    CollectAndMerge();
    // The star after QA marks a scrambled file. It keeps its place in the listing, and only the
    // merge passes over it.
    EXPECT_EQ(sources.paths.size(), 2u);
    EXPECT_EQ(CardsInStore(cards), (std::vector<Card>{{"q", "a"}}));
}

TEST_F(SourceMergeTest, AFolderOfScrambledFilesGivesNoCard) {
    WriteBytes(folder / "e_one.sqa", "QA* one\nxx\nyy\n");
    WriteBytes(folder / "e_two.sqa", "QA* two\nxx\nyy\n");
    CollectAndMerge();
    EXPECT_EQ(sources.paths.size(), 2u);
    EXPECT_EQ(cards.count, 0);
}

// One row of the header test: every row merges the same two card lines, and only the header
// differs. expectedCard is compared only when expectedCount is 1, so the QA* row can leave it
// empty.
struct HeaderCase {
    const char* name;
    std::string header;
    int expectedCount;
    Card expectedCard;  // from the lines "\xE9one" and "two"
};

TEST_F(SourceMergeTest, TheHeaderDecidesOrderConversionAndSkipping) {
    // Only a capital QA puts the question first; Q, AQ and qa all read the answer first. Only a
    // capital U in third place means UTF-8, where the stray byte E9 becomes the replacement
    // character EF BF BD; otherwise E9 is converted to C3 A9. A byte order mark is skipped and
    // does not itself make the file UTF-8, as the row with the mark before QA shows.
    const HeaderCase cases[] = {
        {"QA alone", "QA", 1, {"\xC3\xA9one", "two"}},
        {"QA*", "QA* x", 0, {}},
        {"QAU repairs what is not UTF-8", "QAU x", 1, {"\xEF\xBF\xBDone", "two"}},
        {"AQ", "AQ  x", 1, {"two", "\xC3\xA9one"}},
        {"Q alone", "Q", 1, {"two", "\xC3\xA9one"}},
        {"lower case qa", "qa  x", 1, {"two", "\xC3\xA9one"}},
        {"lower case u", "QAu x", 1, {"\xC3\xA9one", "two"}},
        {"byte order mark before QA", "\xEF\xBB\xBFQA  x", 1, {"\xC3\xA9one", "two"}},
        {"byte order mark before QAU", "\xEF\xBB\xBFQAU x", 1, {"\xEF\xBF\xBDone", "two"}},
    };
    for (const HeaderCase& row : cases) {
        // Without this the count would grow from row to row, and slot 0 would still hold the first
        // row's card.
        ClearCardStore(cards);
        ScratchFolder own;
        // The second line of a quiz file is not a card line. With "secret" there, the card still
        // has to start at the third line.
        WriteBytes(own / "one.sqa", QuizText(row.header, "secret", {"\xE9one", "two"}));
        MergeLimits limits;
        const auto buffer = std::make_unique<QuizFileBuffer>();
        MergeSource(own / "one.sqa", *buffer, cards, limits);
        // An ASSERT, because the comparison below reads element 0, which exists only when the
        // count is right.
        ASSERT_EQ(cards.count, row.expectedCount) << row.name;
        if (row.expectedCount == 1) {
            EXPECT_EQ(CardsInStore(cards)[0], row.expectedCard) << row.name;
        }
    }
}

TEST_F(SourceMergeTest, FilesWithoutACompletePairAddNoCard) {
    WriteBytes(folder / "a_empty.sqa", "");
    // The header and the password line are both there, but no card line follows. The next file has
    // a question without its answer, which is no card either.
    WriteBytes(folder / "b_header_only.sqa", "QA  title\npassword\n");
    WriteBytes(folder / "c_one_line.sqa", QuizText("QA  title", "", {"lonely"}));
    CollectAndMerge();
    EXPECT_EQ(sources.paths.size(), 3u);
    EXPECT_EQ(cards.count, 0);
}

TEST_F(SourceMergeTest, CountsAddUpAndALeftoverLineIsOverwrittenByTheNextFile) {
    // Seven lines make 7 / 2 = 3 cards. The seventh lands in question slot 3 while the count stays
    // 3, so the next file's q3 is written into that same slot and nothing of "left over" remains.
    WriteBytes(folder / "a.sqa",
               QuizText("QA  a", "", {"q0", "a0", "q1", "a1", "q2", "a2", "left over"}));
    WriteBytes(folder / "b.sqa", QuizText("QA  b", "", {"q3", "a3", "q4", "a4"}));
    CollectAndMerge();
    const std::vector<Card> expected = {
        {"q0", "a0"}, {"q1", "a1"}, {"q2", "a2"}, {"q3", "a3"}, {"q4", "a4"}};
    EXPECT_EQ(CardsInStore(cards), expected);
}

TEST_F(SourceMergeTest, TheLastFilesLeftoverQuestionStaysPastTheLastCard) {
    WriteBytes(folder / "a.sqa", QuizText("QA  a", "", {"q0", "a0", "q1", "a1", "left over"}));
    CollectAndMerge();
    EXPECT_EQ(cards.count, 2);
    // With a count of 2 the cards are slots 0 and 1. Slot 2 holds a question that has no answer of
    // its own, so code that reads the slot at index count must not take it for a card.
    EXPECT_STREQ(cards.questions[2], "left over");
}

TEST_F(SourceMergeTest, ADirectoryOrADanglingLinkNamedLikeAQuizFileIsNoQuizFile) {
    MakeFolders(folder / "folder.sqa");
    // A relative target is looked up from the folder that holds the link, and nothing named
    // "nowhere" is there.
    ASSERT_EQ(symlink("nowhere", (folder / "dangling.sqa").c_str()), 0);
    WriteBytes(folder / "z.sqa", QuizText("QA  z", "", {"q", "a"}));
    const MergeLimits limits = CollectAndMerge();
    EXPECT_EQ(sources.paths, std::vector<std::string>{folder / "z.sqa"});
    EXPECT_EQ(cards.count, 1);
    // Neither entry is reported as left out, unlike a link that leads to a file outside the
    // folder.
    EXPECT_FALSE(limits.any());
}

// Quiz folders come from strangers: a link named like a quiz file is read only when, at the
// end of every link, it leads to a file inside the folder, whichever name the folder is
// given by.
TEST_F(SourceMergeTest, ALinkIsReadOnlyWhenItEndsAtAFileInsideTheFolder) {
    const std::string root = folder.path();
    const std::string inside = QuizText("QA  in", "", {"q inside", "a inside"});
    const std::string secret = QuizText("QA  secret", "", {"q secret", "a secret"});
    MakeFolders(root + "/set/inner");
    MakeFolders(root + "/set2");
    // The targets end in .txt, so they are never listed for their own names. Whatever the listing
    // shows can only have come in through link.sqa.
    WriteBytes(root + "/set/b.txt", inside);
    WriteBytes(root + "/set/inner/c.txt", inside);
    WriteBytes(root + "/secret.txt", secret);
    WriteBytes(root + "/set2/d.txt", secret);
    // Three helper links: hop stays inside set, out leaves it, and alias is a second name for the
    // folder itself.
    ASSERT_EQ(symlink("b.txt", (root + "/set/hop").c_str()), 0);
    ASSERT_EQ(symlink("../secret.txt", (root + "/set/out").c_str()), 0);
    ASSERT_EQ(symlink("set", (root + "/alias").c_str()), 0);

    // The last row is there for comparisons by text: the path of set2/d.txt begins with the path
    // of set, character for character, yet the file is outside. A check has to compare whole path
    // components.
    const struct {
        const char* name;
        std::string target;  // of set/link.sqa
        bool read;
    } rows[] = {
        {"a file beside it", "b.txt", true},
        {"a link beside it to a file beside it", "hop", true},
        {"a file in a folder inside", "inner/c.txt", true},
        {"out of the folder and back in", "../set/b.txt", true},
        {"an absolute path inside", root + "/set/b.txt", true},
        {"the folder's other name", root + "/alias/b.txt", true},
        {"a file outside", "../secret.txt", false},
        {"an absolute path outside", root + "/secret.txt", false},
        {"a link inside that leads outside", "out", false},
        {"a folder whose name starts with the folder's", "../set2/d.txt", false},
    };
    for (const auto& row : rows) {
        ASSERT_EQ(symlink(row.target.c_str(), (root + "/set/link.sqa").c_str()), 0);
        // Under the name alias the folder is itself a link. The target's real path lies below set,
        // so the folder has to be resolved too before the two are compared.
        for (const char* folderName : {"set", "alias"}) {
            SCOPED_TRACE(std::string(row.name) + ", folder " + folderName);
            ClearCardStore(cards);
            const SourceList listed = CollectSources(root, folderName);
            const MergeLimits limits = MergeSources(listed, cards);
            // The listed path keeps the folder name as it was given and the link's own name;
            // neither is replaced by what it resolves to.
            const std::string link = root + "/" + folderName + "/link.sqa";
            if (row.read) {
                EXPECT_EQ(listed.paths, std::vector<std::string>{link});
                EXPECT_FALSE(limits.any());
                ASSERT_EQ(cards.count, 1);
                EXPECT_STREQ(cards.questions[0], "q inside");
            } else {
                // The link is already missing from the paths, and still the merge reports it: the
                // SourceList has to hand on what the listing left out.
                EXPECT_TRUE(listed.paths.empty());
                EXPECT_EQ(limits.linksOutOfFolder, 1);
                ASSERT_EQ(limits.filesLeftOut.size(), 1u);
                EXPECT_EQ(limits.filesLeftOut[0].reason, LeftOutReason::kLinkOutOfFolder);
                EXPECT_EQ(limits.filesLeftOut[0].name, "link.sqa");
                EXPECT_EQ(cards.count, 0);
            }
        }
        // Removes the link and not its target. If it stayed, symlink would fail in the next row
        // because the name is taken.
        ASSERT_EQ(unlink((root + "/set/link.sqa").c_str()), 0);
    }
}

TEST_F(SourceMergeTest, AFolderWithoutQuizFilesListsNothing) {
    WriteBytes(folder / "notes.txt", "QA  x\n\nq\na\n");
    // Without the dot this is a file called "sqa", not one with the suffix .sqa.
    WriteBytes(folder / "sqa", "QA  x\n\nq\na\n");
    CollectAndMerge();
    // CollectAndMerge has also checked for kListed: a folder without quiz files is listed and
    // empty, which differs from a missing one.
    EXPECT_TRUE(sources.paths.empty());
}

// Only a folder holds quiz files, and no folder text names none (not the start directory).
TEST_F(SourceMergeTest, NoFolderThereIsMissingAndListsNothing) {
    WriteBytes(folder / "a_file", "x");
    // Lies in the start directory, so that an empty folder text wrongly taken for that directory
    // would show up as a listed path.
    WriteBytes(folder / "a.sqa", "QA  x\n\nq\na\n");
    // A path that leads to a plain file, a_file, counts as missing just like one that leads
    // nowhere.
    const std::pair<std::string, std::string> cases[] = {
        {"", ""}, {folder.path(), "missing"}, {folder.path(), "a_file"}, {folder.path(), ""}};
    for (const auto& [start, folderText] : cases) {
        const SourceList missing = CollectSources(start, folderText);
        EXPECT_EQ(missing.state, SourceList::Folder::kMissing) << folderText;
        EXPECT_TRUE(missing.paths.empty()) << folderText;
    }
}

TEST_F(SourceMergeTest, ARelativeFolderIsReadFromTheStartDirectoryGiven) {
    MakeFolders(folder / "set");
    WriteBytes(folder / "set/a.sqa", "QA  x\n\nq\na\n");
    // The dots and the slash at the end are gone from all three results: the folder, the output
    // name and the paths.
    const SourceList listed = CollectSources(folder.path(), "./set/../set/");
    EXPECT_EQ(listed.folder, folder / "set");
    EXPECT_EQ(listed.outputName, "set");
    EXPECT_EQ(listed.paths, std::vector<std::string>{folder / "set/a.sqa"});
}

TEST_F(SourceMergeTest, AFolderThatCannotBeReadSaysWhy) {
    MakeFolders(folder / "closed");
    ASSERT_EQ(chmod(folder.path().c_str(), 0755), 0);  // the ordinary user reaches the folder
    ASSERT_EQ(chmod((folder / "closed").c_str(), 0), 0);
    // Mode 0 does not keep root out, so the listing runs as an ordinary user. The state and the
    // reason come back joined in one string, which the test compares as a whole.
    const std::string seen = AsAnOrdinaryUser([&] {
        const SourceList closed = CollectSources({}, folder / "closed");
        const bool unreadable = closed.state == SourceList::Folder::kUnreadable;
        return (unreadable ? "unreadable: " : "not unreadable: ") + closed.failure;
    });
    // Gives the access back, so that a later walk through the scratch folder can open this one.
    chmod((folder / "closed").c_str(), 0755);
    EXPECT_EQ(seen, "unreadable: Permission denied");
}

TEST_F(SourceMergeTest, AFileOverTheBufferIsSkippedAndCounted) {
    std::string large = QuizText("QA  big", "", {"q", "a"});
    // One byte over the limit. The file starts with a good card and is listed first, so the count
    // of 1 below shows both that it added nothing and that the merge went on after it.
    large.resize(kMaxQuizFileBytes + 1, '\0');
    WriteBytes(folder / "a_large.sqa", large);
    std::string largest = QuizText("QA  edge", "", {"q", "a"});
    largest.resize(kMaxQuizFileBytes, '\0');  // still read whole; its text ends at the NUL
    WriteBytes(folder / "b_largest.sqa", largest);
    const MergeLimits limits = CollectAndMerge();
    EXPECT_EQ(limits.filesTooLarge, 1);
    EXPECT_EQ(cards.count, 1);
}

TEST_F(SourceMergeTest, TheCardTablesStopAtTheirLimit) {
    // Makes question and answer lines numbered from first. The second file goes on where the first
    // stops, so the card in slot i is always number i, whichever file it came from.
    const auto numbered = [](int first, int count) {
        std::vector<std::string> lines;
        for (int i = first; i < first + count; ++i) {
            lines.push_back("q" + std::to_string(i));
            lines.push_back("a" + std::to_string(i));
        }
        return lines;
    };
    // cardLimitReached means that a card was left out, not that the tables are full. With
    // kMaxCards = 6001, 6000 + 1 cards fill every slot and the flag stays false, while 6000 + 2
    // leave one card without a slot and set it.
    const struct {
        const char* name;
        int firstFile;   // cards in a.sqa
        int secondFile;  // cards in b.sqa
        bool limitReached;
    } cases[] = {
        {"the second file fills the tables exactly", kMaxCards - 1, 1, false},
        {"the first file fills them, the second has no card", kMaxCards, 0, false},
        {"one card of the second file finds no slot", kMaxCards - 1, 2, true},
        {"the first file alone passes the limit", kMaxCards + 2, 1, true},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        ClearCardStore(cards);
        WriteBytes(folder / "a.sqa", QuizText("QA  many", "", numbered(0, row.firstFile)));
        WriteBytes(folder / "b.sqa",
                   QuizText("QA  more", "", numbered(row.firstFile, row.secondFile)));
        const MergeLimits limits = CollectAndMerge();
        EXPECT_EQ(cards.count, kMaxCards);
        EXPECT_EQ(limits.cardLimitReached, row.limitReached);
        EXPECT_EQ(limits.any(), row.limitReached);
        // The last slot holds the card with its own number in every row, so cards past the limit
        // have not overwritten it.
        EXPECT_STREQ(cards.answers[kMaxCards - 1], ("a" + std::to_string(kMaxCards - 1)).c_str());
    }
}

TEST_F(SourceMergeTest, EntriesBeyondTheSourceTableAreCountedNotWritten) {
    // The loop runs up to and including kMaxSources, which makes one file more than the table
    // takes.
    for (int i = 0; i <= kMaxSources; ++i) {
        char name[32];
        // The zeros in front make the order of names the order of numbers. With 1000 places, s0999
        // is the last file read and s1000 the one left out.
        std::snprintf(name, sizeof name, "s%04d.sqa", i);
        WriteBytes(folder / name, "QA  x\n\nq\na\n");
    }
    const MergeLimits limits = CollectAndMerge();
    EXPECT_EQ(sources.paths.size(), static_cast<std::size_t>(kMaxSources));
    EXPECT_EQ(limits.entriesBeyondTable, 1);
    EXPECT_EQ(cards.count, kMaxSources);
    EXPECT_EQ(sources.paths.back(), folder / "s0999.sqa");
}

// The merged quiz file of an earlier create, a folder, a link to nothing or a link out of
// the folder named like a quiz file never take a place that one of the kMaxSources quiz
// files could have.
TEST_F(SourceMergeTest, OnlyQuizFilesTheMergeReadsCountAgainstTheSourceTable) {
    for (int i = 0; i < kMaxSources; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "s%04d.sqa", i);
        WriteBytes(folder / name, "QA  x\n\nq\na\n");
    }
    const std::string merged = MergedQuizFileName(LastPathName(folder.path()));
    // Has the scrambled header, so the merge would get no card from it even though it is listed.
    WriteBytes(folder / merged, "QA* earlier\nxx\n");
    // This and the two links sort before s0000. If one of them took a place in the table, s0999
    // would be pushed out and the checks on the count and the last path would fail.
    MakeFolders(folder / "a_folder.sqa");
    ASSERT_EQ(symlink("nowhere", (folder / "b_dangling.sqa").c_str()), 0);
    // Stays alive until the test ends, so the link leads to a real quiz file and is left out only
    // for being outside.
    ScratchFolder outside;
    WriteBytes(outside / "x.sqa", "QA  x\n\nq\na\n");
    ASSERT_EQ(symlink((outside / "x.sqa").c_str(), (folder / "c_outside.sqa").c_str()), 0);
    const MergeLimits limits = CollectAndMerge();
    EXPECT_EQ(limits.entriesBeyondTable, 0);
    EXPECT_EQ(limits.linksOutOfFolder, 1);
    EXPECT_EQ(cards.count, kMaxSources);
    // The one extra path is the earlier merged quiz file: it is listed, but does not count against
    // the table.
    EXPECT_EQ(sources.paths.size(), static_cast<std::size_t>(kMaxSources + 1));
    EXPECT_EQ(sources.paths.back(), folder / "s0999.sqa");
}

}  // namespace
