/*
 * Checks the EPUB writer at three levels: whole trees against fixture files, single card pages at
 * their numbering edges, and the status returned when a page cannot be written. The writer calls
 * are not handed any cards; they work on the shared card store, so each test calls FillCardStore
 * before it writes. File names and contents follow from the store and from the output name passed
 * in.
 */
#include "epub_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "builder_test_support.h"
#include "card_store.h"
#include "quiz_limits.h"

namespace {

// Numbers run from 1, so NumberedCards(25, "q", "a") gives q1/a1 up to q25/a25, and a count of 0
// gives an empty list. The number in a page's text thus tells which card it came from.
std::vector<Card> NumberedCards(int count, const std::string& question, const std::string& answer) {
    std::vector<Card> cards;
    for (int i = 1; i <= count; ++i)
        cards.push_back({question + std::to_string(i), answer + std::to_string(i)});
    return cards;
}

struct TreeCase {
    const char* fixture;  // folder under tests/data/builder/epub holding the expected files
    const char* outputName;
    std::vector<Card> cards;
};

// The rows vary the card count (0, 3, 10, 25) together with what needs care in names and text: an
// ampersand and non-ASCII bytes in the output name, and markup, quotes, an empty question and a
// backslash in the cards.
const TreeCase kTreeCases[] = {
    {"count0", "set0", {}},
    {"count3",
     "Q&A",
     {{"chat", "cat"}, {"<b>\xC3\xA9t\xC3\xA9</b>", "a \"quoted\" word"}, {"", "back\\slash"}}},
    {"count10", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", NumberedCards(10, "question ", "answer ")},
    {"count25", "vocab", NumberedCards(25, "q", "a")},
};

// Writes the three parts of the tree into `root`/epub as the create command does.
void WriteTree(const std::string& root, const char* outputName) {
    const std::string epub = root + "/epub";
    MakeFolders(epub + "/META-INF");
    MakeFolders(epub + "/OEBPS");
    // An ASSERT failure leaves only this helper, not the test that called it, so the comparisons
    // in the caller still run and report as well.
    ASSERT_TRUE(WriteMimetypeFile(epub).ok);
    ASSERT_TRUE(WriteContainerFile(epub + "/META-INF", outputName).ok);
    const WriteStatus status = WriteEpubContent(epub + "/OEBPS", outputName);
    ASSERT_TRUE(status.ok) << status.message;
}

// There is one page more than there are cards, because a page shows the answer to one card and the
// question of the next. Three cards give 3 fixed files, 3 named after the output and 4 pages, 10
// in all.
std::vector<std::string> ExpectedFileNames(const std::string& name, int count) {
    std::vector<std::string> files = {"epub/META-INF/container.xml",
                                      "epub/OEBPS/page-template.xpgt", "epub/mimetype"};
    files.push_back("epub/OEBPS/" + name + ".html");
    files.push_back("epub/OEBPS/" + name + ".ncx");
    files.push_back("epub/OEBPS/" + name + ".opf");
    for (int page = 1; page <= count + 1; ++page)
        files.push_back("epub/OEBPS/" + CardPageFileName(name, page));
    std::sort(files.begin(), files.end());
    return files;
}

TEST(EpubWriterTest, EveryFileMatchesItsHandWrittenFixtureByteForByte) {
    for (const TreeCase& row : kTreeCases) {
        SCOPED_TRACE(row.fixture);
        FillCardStore(row.cards);
        ScratchFolder folder;
        WriteTree(folder.path(), row.outputName);

        EXPECT_EQ(FilesBelow(folder.path()),
                  ExpectedFileNames(row.outputName, static_cast<int>(row.cards.size())));
        const std::string fixtureRoot = TestDataPath(std::string("epub/") + row.fixture);
        const std::vector<std::string> fixtures = FilesBelow(fixtureRoot);
        // A tree without cards already has 7 files (3 fixed, 3 named, 1 page). Without this check
        // a missing or empty fixture folder would let the loop below pass with nothing compared.
        EXPECT_GE(fixtures.size(), 7u);
        for (const std::string& file : fixtures) {
            EXPECT_EQ(ReadBytes(folder / file), ReadBytes(fixtureRoot + "/" + file)) << file;
        }
    }
}

struct PageLineCase {
    const char* name;
    int count;
    // Counted from 0, while the printed number counts from 1: position 122 gives the page numbered
    // 123, which answers card 122 and asks card 123.
    int position;
    std::vector<std::string> expectedLines;  // lines 8 to 12 of the page
};

TEST(EpubWriterTest, CardPageLinesAtTheEdges) {
    const std::string fullStoreLast = std::to_string(kMaxCards);
    // Ten pages make a section: page 123 is in (123 - 1) / 10 + 1 = 13, page 10 still in 1, and
    // page 6002 in 601. The section is padded to three characters and the number to four with
    // spaces, while the anchor name is padded with zeros.
    const PageLineCase cases[] = {
        {"page 123 is in section 13",
         200,
         122,
         {"<a name=\"number0123\">&nbsp;</a><br/>", "<br/>q122<br/><br/>", "a122<br/><br/><br/>",
          "( Section&nbsp; 13.&nbsp;&nbsp;&nbsp;&nbsp;Number&nbsp; 123. )<br/><br/>",
          "q123<br/><br/>"}},
        {"page 10 is the last of section 1",
         20,
         9,
         {"<a name=\"number0010\">&nbsp;</a><br/>", "<br/>q9<br/><br/>", "a9<br/><br/><br/>",
          "( Section&nbsp;  1.&nbsp;&nbsp;&nbsp;&nbsp;Number&nbsp;  10. )<br/><br/>",
          "q10<br/><br/>"}},
        {"the last page of a full store shows no next question",
         kMaxCards,
         kMaxCards,
         {"<a name=\"number6002\">&nbsp;</a><br/>", "<br/>q6001<br/><br/>", "a6001<br/><br/><br/>",
          "( Section&nbsp;601.&nbsp;&nbsp;&nbsp;&nbsp;Number&nbsp;6002. )<br/><br/>",
          "<br/><br/>"}},
    };
    for (const PageLineCase& row : cases) {
        FillCardStore(NumberedCards(row.count, "q", "a"));
        std::string page;
        AppendCardPage(page, row.position);
        std::vector<std::string> lines;
        std::size_t start = 0;
        // Text after the last newline is not collected, so the count of 14 below also shows that
        // the closing html line ends in a newline.
        for (std::size_t end; (end = page.find('\n', start)) != std::string::npos; start = end + 1)
            lines.push_back(page.substr(start, end - start));
        // This has to stop the row on failure, since the iterator ranges and indexes below reach
        // up to the fourteenth line.
        ASSERT_EQ(lines.size(), 14u) << row.name;
        EXPECT_EQ(std::vector<std::string>(lines.begin() + 7, lines.begin() + 12),
                  row.expectedLines)
            << row.name;
        EXPECT_EQ(lines[12], "</body>");
        EXPECT_EQ(lines[13], "</html>");
    }
}

TEST(EpubWriterTest, AFileThatCannotBeWrittenIsAFailureNamingIt) {
    FillCardStore(NumberedCards(3, "q", "a"));
    ScratchFolder folder;
    // A folder where the second card page must go.
    MakeFolders(folder / ("set_0002.html"));
    // Three cards make four pages, so the blocked name is neither the first nor the last page, and
    // the failure has to come back from the middle of the run.
    const WriteStatus status = WriteEpubContent(folder.path(), "set");
    EXPECT_FALSE(status.ok);
    EXPECT_NE(status.message.find(folder / "set_0002.html"), std::string::npos) << status.message;
}

}  // namespace
