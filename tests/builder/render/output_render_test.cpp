// The render stage in memory: one book model, and the tree, the book and the page made
// from it.
#include "builder/render/output_render.h"

#include <gtest/gtest.h>

#include <memory>

#include <map>
#include <string>
#include <vector>

#include "builder/render/book_model.h"
#include "builder/render/browser_page.h"
#include "builder/render/epub_book.h"
#include "builder/render/epub_tree.h"
#include "builder/render/merged_quiz.h"
#include "core/card_store.h"
#include "core/quiz_limits.h"
#include "tests/builder/book_reading.h"
#include "tests/builder/builder_test_support.h"

namespace {

std::vector<Card> NumberedCards(int count) {
    std::vector<Card> cards;
    for (int i = 1; i <= count; ++i)
        cards.push_back({"q" + std::to_string(i), "a" + std::to_string(i)});
    return cards;
}

OutputPlan PlanFor(const CardStore& cards, const std::string& outputName,
                   const std::string& passwordLine) {
    OutputPlan plan;
    plan.folder = "/nowhere/" + outputName;
    plan.outputName = outputName;
    plan.passwordLine = passwordLine;
    plan.book.title = outputName;
    plan.book.language = "fr";
    plan.book.identifier = BookIdentifierFromCards(cards, outputName);
    plan.book.modified = 1700000000;
    return plan;
}

// The bytes of an output, once the thread that makes them is done.
std::string Made(const OutputFile& file) {
    Result<> status = Result<>::Made();
    const std::string* bytes = BytesOf(file, status);
    EXPECT_TRUE(status.made()) << status.reason();
    return bytes != nullptr ? *bytes : std::string();
}

std::map<std::string, std::string> ByName(const std::vector<OutputFile>& files) {
    std::map<std::string, std::string> byName;
    for (const OutputFile& file : files)
        byName.emplace(file.name, Made(file));
    return byName;
}

// The entries of a packaged book held in memory.
std::vector<ArchiveEntry> Entries(const std::string& package) {
    ScratchFolder folder;
    WriteBytes(folder / "book.epub", package);
    return ReadArchive(folder / "book.epub");
}

// The text between the first `open` after `from` and the `close` after it.
std::string Between(const std::string& text, const std::string& open, const std::string& close,
                    std::size_t from = 0) {
    const std::size_t start = text.find(open, from);
    if (start == std::string::npos)
        return "(no " + open + ")";
    const std::size_t end = text.find(close, start + open.size());
    return text.substr(start + open.size(), end - start - open.size());
}

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
        text.replace(at, from.size(), to);
    return text;
}

TEST(RenderOutputsTest, EveryOutputComesFromTheCardsAndThePlan) {
    const auto store = StoreOf(NumberedCards(12));
    const std::string name = "Q&A #1";
    const OutputPlan plan = PlanFor(*store, name, "p\xE4ss");
    OutputSet outputs;
    ASSERT_TRUE(RenderOutputs(*store, plan, outputs).made());

    ASSERT_EQ(outputs.files.size(), 3u);
    EXPECT_EQ(outputs.files[0].name, "e_Q&A #1.sqa");
    EXPECT_EQ(outputs.files[1].name, "Q&A #1.html");
    EXPECT_EQ(outputs.files[2].name, "Q&A #1.epub");

    // The password line comes from the plan, and nothing else decides it.
    EXPECT_EQ(Made(outputs.files[0]), MergedQuizBytes(*store, name, "p\xE4ss"));
    EXPECT_EQ(Made(outputs.files[0]).size(),
              MergedTextLength(*store, name, "p\xE4ss", store->count));

    const BookModel model = MakeBookModel(*store, name);
    EXPECT_EQ(Made(outputs.files[1]), BrowserPage(model));
    const std::vector<ArchiveEntry> entries = Entries(Made(outputs.files[2]));
    const std::vector<ZipEntry> expected = EpubPackageEntries(model, plan.book);
    ASSERT_EQ(entries.size(), expected.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].name, expected[i].name);
        EXPECT_EQ(entries[i].bytes, expected[i].bytes) << expected[i].name;
    }

    // The tree: parents before what they hold, the mimetype first.
    ASSERT_FALSE(outputs.tree.empty());
    EXPECT_EQ(outputs.tree.front().name, "mimetype");
    EXPECT_EQ(ByName(outputs.tree), ByName(EpubTree(model)));
    EXPECT_EQ(outputs.tree.size(), 13u + 6u);
}

TEST(RenderOutputsTest, TwoRendersOfTheSameCardsAreTheSameBytes) {
    const auto store = StoreOf(NumberedCards(3));
    OutputSet first;
    OutputSet second;
    ASSERT_TRUE(RenderOutputs(*store, PlanFor(*store, "set", ""), first).made());
    ASSERT_TRUE(RenderOutputs(*store, PlanFor(*store, "set", ""), second).made());
    EXPECT_EQ(ByName(first.files), ByName(second.files));
    EXPECT_EQ(ByName(first.tree), ByName(second.tree));
}

// The tree and the book show the same drill: for every page the same card passed, the
// same status line and the same next question; their contents and NCX lead to the same
// pages. The browser page holds the same cards.
TEST(BookModelTest, TheTreeAndTheBookShowTheSameDrill) {
    std::vector<Card> cards = NumberedCards(21);
    cards[4] = {"a & b", "x < y"};
    const auto store = StoreOf(cards);
    const std::string name = "set";
    const BookModel model = MakeBookModel(*store, name);
    const std::map<std::string, std::string> tree = ByName(EpubTree(model));
    BookMetadata book;
    book.title = name;
    book.language = "en";
    std::map<std::string, std::string> package;
    for (const ZipEntry& entry : EpubPackageEntries(model, book))
        package.emplace(entry.name, entry.bytes);

    ASSERT_EQ(model.positions.size(), 22u);
    for (const DrillPosition& position : model.positions) {
        SCOPED_TRACE(position.pageNumber);
        const std::string& treePage = tree.at("OEBPS/" + position.treePage);
        const std::string& bookPage = package.at("OEBPS/" + position.bookPage);
        const std::size_t treeBody = treePage.find("</a><br/>\n<br/>");
        const std::size_t bookBody = bookPage.find("<body>");
        // Both write a card text with markup as the card sanitiser makes it, and both
        // write the same status line.
        const auto asMarkup = [](std::string_view text) {
            return ReplaceAll(ReplaceAll(std::string(text), "&", "&amp;"), "<", "&lt;");
        };
        const std::string expectedQuestion =
            position.cardPassed ? asMarkup(position.passed.question) : "";
        EXPECT_EQ(Between(treePage, "<br/>", "<br/>", treeBody + 9),
                  position.cardPassed ? expectedQuestion : " ");
        const std::string bookParagraphs = bookPage.substr(bookBody);
        EXPECT_EQ(Between(bookParagraphs, "\">", "</p>"), expectedQuestion);
        const std::string treeStatus =
            ReplaceAll(Between(treePage, "<br/><br/><br/>\n", "<br/><br/>"), "&nbsp;",
                       std::string(kNoBreakSpace));
        EXPECT_EQ(treeStatus, position.statusLine);
        EXPECT_NE(bookPage.find("\">" + position.statusLine + "</p>"), std::string::npos);
        const std::size_t treeStatusEnd = treePage.find(". )<br/><br/>\n");
        EXPECT_EQ(Between(treePage, "\n", "<br/><br/>", treeStatusEnd),
                  asMarkup(position.nextQuestion));
    }

    // Sections of ten, each led by its first page, in both contents pages and both NCXs.
    const std::vector<std::string> treeSections = {"set_0001.html", "set_0011.html",
                                                   "set_0021.html"};
    const std::vector<std::string> bookSections = {"page0001.xhtml", "page0011.xhtml",
                                                   "page0021.xhtml"};
    EXPECT_EQ(LinkTargets(tree.at("OEBPS/set.html")), treeSections);
    std::vector<std::string> ncxTargets = LinkTargets(tree.at("OEBPS/set.ncx"));
    EXPECT_EQ(std::vector<std::string>(ncxTargets.begin() + 1, ncxTargets.end()), treeSections);
    std::vector<std::string> contentsTargets = LinkTargets(package.at("OEBPS/contents.xhtml"));
    // The stylesheet, the sections, then the landmarks: the contents and the first card page.
    EXPECT_EQ(contentsTargets.front(), "style.css");
    EXPECT_EQ(std::vector<std::string>(contentsTargets.begin() + 1, contentsTargets.end() - 2),
              bookSections);
    ncxTargets = LinkTargets(package.at("OEBPS/toc.ncx"));
    EXPECT_EQ(std::vector<std::string>(ncxTargets.begin() + 1, ncxTargets.end()), bookSections);

    const std::string page = BrowserPage(model);
    EXPECT_NE(page.find("var num=21;"), std::string::npos);
    EXPECT_NE(page.find("strq[4]=\"a &amp; b\";\nstra[4]=\"x &lt; y\";\n"), std::string::npos);
}

struct PositionCase {
    const char* name;
    int count;
    int position;
    int section;
    const char* statusLine;  // '_' for each no-break space
    const char* nextQuestion;
};

TEST(BookModelTest, DrillPositionsAtTheEdges) {
    const PositionCase cases[] = {
        {"the first page has no card passed", 3, 0, 1, "( Section_  1.____Number_   1. )", "q1"},
        {"page 10 is the last of section 1", 20, 9, 1, "( Section_  1.____Number_  10. )", "q10"},
        {"page 11 leads section 2", 20, 10, 2, "( Section_  2.____Number_  11. )", "q11"},
        {"every card passed", 20, 20, 3, "( Section_  3.____Number_  21. )", ""},
        {"the page before the last of a full store", kMaxCards, kMaxCards - 1, 601,
         "( Section_601.____Number_6001. )", "q6001"},
        {"the last page of a full store", kMaxCards, kMaxCards, 601,
         "( Section_601.____Number_6002. )", ""},
    };
    for (const PositionCase& row : cases) {
        SCOPED_TRACE(row.name);
        const auto store = StoreOf(NumberedCards(row.count));
        const BookModel model = MakeBookModel(*store, "set");
        ASSERT_EQ(model.positions.size(), static_cast<std::size_t>(row.count) + 1);
        ASSERT_EQ(model.cards.size(), static_cast<std::size_t>(row.count));
        const DrillPosition& position = model.positions[static_cast<std::size_t>(row.position)];
        EXPECT_EQ(position.pageNumber, row.position + 1);
        EXPECT_EQ(position.section, row.section);
        EXPECT_EQ(position.statusLine, ReplaceAll(row.statusLine, "_", std::string(kNoBreakSpace)));
        EXPECT_EQ(position.nextQuestion, row.nextQuestion);
        EXPECT_EQ(position.cardPassed, row.position > 0);
        if (row.position > 0) {
            EXPECT_EQ(position.passed.question, "q" + std::to_string(row.position));
            EXPECT_EQ(position.passed.answer, "a" + std::to_string(row.position));
        }
        EXPECT_EQ(model.sections.size(), static_cast<std::size_t>(row.count / 10 + 1));
        EXPECT_EQ(model.sections.back().firstPosition, row.count / 10 * 10);
    }
}

// A line left over at the end of the last file stays in the slot after the last card,
// uncounted: the last page shows it as the next question, as every page reads its slot,
// and the browser page, which counts cards, leaves it out.
TEST(BookModelTest, TheLastPageReadsTheSlotAfterTheLastCard) {
    const auto store = StoreOf(NumberedCards(2));
    StoreCardText(store->questions[2], "leftover");
    const BookModel model = MakeBookModel(*store, "set");
    EXPECT_EQ(model.positions.back().nextQuestion, "leftover");
    EXPECT_EQ(model.cards.size(), 2u);
    EXPECT_EQ(BrowserPage(model).find("leftover"), std::string::npos);
}

TEST(BookModelTest, TreeNamesAndTheirLinks) {
    const auto store = StoreOf(NumberedCards(1));
    const BookModel model = MakeBookModel(*store, "50% #1?");
    EXPECT_EQ(model.positions[1].treePage, "50% #1?_0002.html");
    EXPECT_EQ(model.positions[1].treeLink, "50%25 %231%3F_0002.html");
    EXPECT_EQ(model.positions[1].bookPage, "page0002.xhtml");
    EXPECT_EQ(model.positions[1].id, "number0002");
    EXPECT_EQ(model.treeOpf.file, "50% #1?.opf");
    EXPECT_EQ(model.treeOpf.link, "50%25 %231%3F.opf");
    EXPECT_EQ(model.sections[0].label, "Section 1");
    EXPECT_EQ(model.sections[0].navPointId, "sec001");
}

}  // namespace
