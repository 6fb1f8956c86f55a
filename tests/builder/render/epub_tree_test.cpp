/*
 * Renders EPUB trees in memory from small card lists and compares them with one tree kept on disk.
 * Since name and card count differ from the kept tree, shared files are first reduced to the lines
 * that depend on neither, and the dropped page and section links are then checked against computed
 * page numbers. Card pages are compared line by line, partly with a kept page and partly with the
 * cards themselves. Further tests pin the exact numbered lines at section and store limits, and
 * check that the separately computed name list agrees with the files rendered.
 */
#include "builder/render/epub_tree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "builder/render/book_model.h"
#include "core/card_store.h"
#include "core/quiz_limits.h"
#include "tests/builder/builder_test_support.h"

namespace {

// Numbering starts at 1, so card q122 is the one passed on page 123 and q123 is next there.
std::vector<Card> NumberedCards(int count, const std::string& question, const std::string& answer) {
    std::vector<Card> cards;
    for (int i = 1; i <= count; ++i)
        cards.push_back({question + std::to_string(i), answer + std::to_string(i)});
    return cards;
}

// The plain name builds file names, while the escaped one is what gets searched for inside the
// files.
struct TreeCase {
    const char* outputName;
    const char* escapedName;  // as it stands in markup
    std::vector<Card> cards;
};

// The counts 0, 3, 10 and 25 give 1, 4, 11 and 26 pages, because a closing page follows the last
// card. Ten cards therefore already open a second section, at page 11.
const TreeCase kTreeCases[] = {
    {"set0", "set0", {}},
    {"Q&A",
     "Q&amp;A",
     {{"chat", "cat"}, {"<b>\xC3\xA9t\xC3\xA9</b>", "a \"quoted\" word"}, {"", "back\\slash"}}},
    {"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E",
     NumberedCards(10, "question ", "answer ")},
    {"vocab", "vocab", NumberedCards(25, "q", "a")},
};

// The one tree kept byte for byte: the create command's, of 11 cards in two sections.
const char kKeptTree[] = "create/expected/epub";
// The literal is split because a \x escape takes in every hex digit that follows: joined up, the
// "b" of "bung" would become part of \x9C.
const char kKeptName[] =
    "Q&A \xC3\x9C"
    "bung";
const char kKeptEscapedName[] =
    "Q&amp;A \xC3\x9C"
    "bung";

// Only text ended by a newline counts as a line; anything after the last newline is dropped, and
// empty text gives no lines.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

// A file's lines with the name made neutral and the lines that list pages or sections left
// out (with the closing line of an NCX entry): what must not change with name or count.
std::vector<std::string> Frame(const std::string& text, const std::string& escapedName) {
    std::vector<std::string> frame;
    bool inListedEntry = false;
    for (std::string line : Lines(text)) {
        // The search restarts at the beginning of the line after each replacement, so it ends only
        // if the escaped name is not empty and does not occur within "{name}". It must run before
        // the test below, which looks for "{name}_".
        for (std::size_t at; (at = line.find(escapedName)) != std::string::npos;)
            line.replace(at, escapedName.size(), "{name}");
        const bool listed = line.find("{name}_") != std::string::npos ||
                            line.find("\"number") != std::string::npos ||
                            line.find("id=\"sec") != std::string::npos ||
                            line.find("<text>Section ") != std::string::npos;
        // A closing navPoint is dropped only directly after a dropped line. Dropping it clears the
        // flag, so a second one in a row, which closes an outer entry, is kept.
        if (listed || (inListedEntry && line == "</navPoint>")) {
            inListedEntry = listed;
            continue;
        }
        inListedEntry = false;
        frame.push_back(line);
    }
    return frame;
}

// The tree of the store's cards, rendered in memory: each file's bytes by its name below
// "epub/".
std::map<std::string, std::string> RenderTree(const std::vector<Card>& cards,
                                              const std::string& outputName) {
    // The map orders files by name, which is why expected name lists are sorted before they are
    // compared.
    std::map<std::string, std::string> tree;
    for (const OutputFile& file : EpubTree(MakeBookModel(*StoreOf(cards), outputName)))
        tree.emplace(file.name, file.bytes);
    return tree;
}

std::vector<std::string> NamesOf(const std::map<std::string, std::string>& tree) {
    std::vector<std::string> names;
    for (const auto& [name, bytes] : tree)
        names.push_back(name);
    return names;
}

std::string CardPageFileName(const std::string& outputName, int pageNumber) {
    char number[32];
    std::snprintf(number, sizeof number, "_%04d.html", pageNumber);
    return outputName + number;
}

// Six files do not depend on the count, and count + 1 card pages join them: 3 cards make 10 files,
// and no cards still make page 1.
std::vector<std::string> ExpectedFileNames(const std::string& name, int count) {
    std::vector<std::string> files = {"META-INF/container.xml", "OEBPS/page-template.xpgt",
                                      "mimetype"};
    files.push_back("OEBPS/" + name + ".html");
    files.push_back("OEBPS/" + name + ".ncx");
    files.push_back("OEBPS/" + name + ".opf");
    for (int page = 1; page <= count + 1; ++page)
        files.push_back("OEBPS/" + CardPageFileName(name, page));
    std::sort(files.begin(), files.end());
    return files;
}

// The four-digit page numbers that follow `prefix` in `text`, in order.
std::vector<std::string> LinkedPages(const std::string& text, const std::string& prefix) {
    std::vector<std::string> pages;
    // The search resumes just past the prefix found, so the prefix must not be empty.
    for (std::size_t at = 0; (at = text.find(prefix, at)) != std::string::npos; at += prefix.size())
        pages.push_back(text.substr(at + prefix.size(), 4));
    return pages;
}

// Both ends are inclusive and step must be positive: 1 to 26 by 10 gives 0001, 0011, 0021.
std::vector<std::string> PageNumbers(int first, int last, int step) {
    std::vector<std::string> numbers;
    for (int page = first; page <= last; page += step) {
        char number[16];
        std::snprintf(number, sizeof number, "%04d", page);
        numbers.emplace_back(number);
    }
    return numbers;
}

TEST(EpubWriterTest, EachTreeIsTheKeptTreeWithItsNameCountAndCards) {
    const std::string kept = TestDataPath(kKeptTree);
    const std::string keptOebps = kept + "/OEBPS/";
    for (const TreeCase& row : kTreeCases) {
        SCOPED_TRACE(row.outputName);
        const int count = static_cast<int>(row.cards.size());
        const std::map<std::string, std::string> tree = RenderTree(row.cards, row.outputName);
        EXPECT_EQ(NamesOf(tree), ExpectedFileNames(row.outputName, count));
        // A file that is absent reads as empty, so the comparisons below report a difference and
        // the checks go on.
        const auto treeFile = [&tree](const std::string& name) {
            const auto found = tree.find(name);
            return found == tree.end() ? std::string() : found->second;
        };
        const std::string oebps = "OEBPS/";
        const std::string name = row.outputName;

        EXPECT_EQ(treeFile("mimetype"), ReadBytes(kept + "/mimetype"));
        EXPECT_EQ(treeFile(oebps + "page-template.xpgt"),
                  ReadBytes(keptOebps + "page-template.xpgt"));
        for (const char* file :
             {"/META-INF/container.xml", "/OEBPS/.html", "/OEBPS/.ncx", "/OEBPS/.opf"}) {
            std::string path = file;
            const std::size_t slash = path.rfind('/') + 1;
            // A last part starting with "." or "_" lacks its name: "/OEBPS/.html" becomes
            // "OEBPS/vocab.html" for the rendered tree, while container.xml stays as it is.
            const bool named = path[slash] == '.' || path[slash] == '_';
            const std::string written =
                (named ? std::string(path).insert(slash, name) : path).substr(1);
            // This insert changes path itself, so the rendered name above has to be built first,
            // from a copy.
            const std::string keptFile = kept + (named ? path.insert(slash, kKeptName) : path);
            EXPECT_EQ(Frame(treeFile(written), row.escapedName),
                      Frame(ReadBytes(keptFile), kKeptEscapedName))
                << file;
        }

        // Sections of ten in the contents page and the NCX; every page in the OPF.
        const std::string pagePrefix = std::string(row.escapedName) + "_";
        const std::vector<std::string> sections = PageNumbers(1, count + 1, 10);
        EXPECT_EQ(LinkedPages(treeFile(oebps + name + ".html"), pagePrefix), sections);
        EXPECT_EQ(LinkedPages(treeFile(oebps + name + ".ncx"), pagePrefix), sections);
        std::vector<std::string> everyPage = PageNumbers(1, count + 1, 1);
        const std::string opf = treeFile(oebps + name + ".opf");
        EXPECT_EQ(LinkedPages(opf, pagePrefix), everyPage);
        // The OPF names each page twice, by file name and by itemref, and both lists must run in
        // page order.
        EXPECT_EQ(LinkedPages(opf, "<itemref idref=\"number"), everyPage);

        // Page p shows card p-1 as passed and card p as next.
        const std::vector<std::string> keptPage =
            Lines(ReadBytes(keptOebps + kKeptName + "_0002.html"));
        for (int page = 1; page <= count + 1; ++page) {
            const std::vector<std::string> lines =
                Lines(treeFile(oebps + CardPageFileName(name, page)));
            // Stops the test before the fixed indexes below could reach past the end of a short or
            // absent page.
            ASSERT_EQ(lines.size(), keptPage.size()) << page;
            // These lines must be the same on every page. Indexes 7 and 10 hold the page's own
            // number and are checked in the next test; 8, 9 and 11 hold card text.
            for (int line : {0, 1, 2, 3, 4, 5, 6, 12, 13})
                EXPECT_EQ(lines[line], keptPage[line]) << page;
            // Page 1 has no passed card, and a single space stands in for both its question and
            // its answer.
            const Card passed = page > 1 ? row.cards[page - 2] : Card{" ", " "};
            // Card text is expected unescaped, so the <b> tags of a question reach the page as
            // markup.
            EXPECT_EQ(lines[8], "<br/>" + passed.question + "<br/><br/>") << page;
            EXPECT_EQ(lines[9], passed.answer + "<br/><br/><br/>") << page;
            EXPECT_EQ(lines[11], (page <= count ? row.cards[page - 1].question : "") + "<br/><br/>")
                << page;
        }
    }
}

struct PageLineCase {
    const char* name;
    int count;
    // Counts the cards already passed, so the page looked at is position + 1; a position equal to
    // count means the last page.
    int position;
    std::vector<std::string> expectedLines;  // lines 8 to 12 of the page
};

TEST(EpubWriterTest, CardPageLinesAtTheEdges) {
    const std::string fullStoreLast = std::to_string(kMaxCards);
    // The section is (page - 1) / 10 + 1, so page 10 is in section 1 and page 123 in section 13.
    // Spaces pad the section to three characters and the number to four. The last case spells out
    // its numbers for a kMaxCards of 6001 and must be rewritten if that limit changes.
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
        const std::string page = RenderTree(NumberedCards(row.count, "q", "a"), "set")
                                     .at("OEBPS/" + CardPageFileName("set", row.position + 1));
        std::vector<std::string> lines;
        std::size_t start = 0;
        for (std::size_t end; (end = page.find('\n', start)) != std::string::npos; start = end + 1)
            lines.push_back(page.substr(start, end - start));
        ASSERT_EQ(lines.size(), 14u) << row.name;
        EXPECT_EQ(std::vector<std::string>(lines.begin() + 7, lines.begin() + 12),
                  row.expectedLines)
            << row.name;
        EXPECT_EQ(lines[12], "</body>");
        EXPECT_EQ(lines[13], "</html>");
    }
}

// The names that a check is told the tree will have are the names the tree has, from no
// card to the card limit, whatever the output name.
TEST(EpubWriterTest, TheTreesNamesAreTheNamesOfItsFiles) {
    // 9 cards fill section 1 with exactly ten pages, 10 cards open the next section, and 999 cards
    // reach page 1000, the first to need no leading zero.
    for (const int count : {0, 1, 9, 10, 999, kMaxCards}) {
        for (const std::string outputName : {"set", "C# basics", "Q&A <x>"}) {
            SCOPED_TRACE(std::to_string(count) + " cards, " + outputName);
            std::vector<Card> cards;
            for (int i = 0; i < count; ++i)
                cards.push_back({"q" + std::to_string(i), "a" + std::to_string(i)});
            // Sorting makes the order of the returned list irrelevant, but a name listed twice
            // would still fail the comparison, as the map's names are unique.
            std::vector<std::string> names = EpubTreeNames(outputName, count);
            std::sort(names.begin(), names.end());
            EXPECT_EQ(names, NamesOf(RenderTree(cards, outputName)));
        }
    }
}

}  // namespace
