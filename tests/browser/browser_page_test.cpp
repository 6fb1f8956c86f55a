#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "builder/markup/markup_escape.h"
#include "builder/render/book_model.h"
#include "builder/render/browser_page.h"
#include "builder/write/output_set.h"
#include "builder/write/output_writer.h"
#include "core/card_store.h"
#include "core/quiz_loader.h"
#include "tests/support/browser_page_template.h"
#include "tests/support/file_bytes.h"
#include "tests/support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

const fs::path kDataFolder = SQA_BROWSER_DATA_DIR;

// The quiz as the viewer loads it, into a reader of its own.
std::unique_ptr<QuizReader> LoadQuiz(const fs::path& quiz) {
    auto reader = std::make_unique<QuizReader>();
    std::FILE* file = std::fopen(quiz.c_str(), "rb");
    EXPECT_NE(file, nullptr) << quiz;
    if (file != nullptr) {
        EXPECT_EQ(LoadQuizFile(
                      file, [](const char*) { return true; }, *reader),
                  LoadResult::kLoaded);
    }
    return reader;
}

// Where two byte strings first differ, with a little of each side, for a readable failure.
std::string FirstDifference(const std::string& actual, const std::string& expected) {
    std::size_t at = 0;
    while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) {
        ++at;
    }
    if (at == actual.size() && at == expected.size()) {
        return {};
    }
    const std::size_t from = at < 40 ? 0 : at - 40;
    return "first difference at byte " + std::to_string(at) + "\n  actual:   ..." +
           actual.substr(from, 80) + "\n  expected: ..." + expected.substr(from, 80);
}

// The page kept byte for byte (tests/data/browser/page_25_cards.html) was put together from
// the page's piece table with the card strings escaped by hand. The other pages differ from
// it only in the title, the count and the card lines, which each case below gives. A card
// with markup stands there as the book's card sanitiser makes it: its kept inline elements
// as typed, every other tag and every bare '&' or '<' as text.
struct PageCase {
    const char* quiz;
    const char* outputName;
    const char* title;  // as it stands in the page
    int count;
    const char* cardLines;  // the strq/stra lines, escaped
};

const PageCase kPageCases[] = {
    {"empty.sqa", "a<b>\"c\"", "a&lt;b&gt;&quot;c&quot;", 0, ""},
    {"hostile_3.sqa", "Q&A", "Q&amp;A", 3,
     "strq[0]=\"say \\\"hi\\\"\";\n"
     "stra[0]=\"C:\\\\temp\\\\new\";\n"
     "strq[1]=\"ends in a backslash\\\\\";\n"
     "stra[1]=\"&lt;/script&gt;&lt;script&gt;alert(1);window.pwned=1&lt;/script&gt;\";\n"
     "strq[2]=\"\\\\\\\";window.pwned=1;//\";\n"
     "stra[2]=\"one\\u2028two\\u2029three\";\n"},
    {"vocab_10.sqa",
     "\xC3\x9C"
     "bung \xE6\x97\xA5\xE6\x9C\xAC",
     "\xC3\x9C"
     "bung \xE6\x97\xA5\xE6\x9C\xAC",
     10,
     "strq[0]=\"the summer\";\n"
     "stra[0]=\"l'\xC3\xA9t\xC3\xA9\";\n"
     "strq[1]=\"bold\";\n"
     "stra[1]=\"<b>gras<\\/b>\";\n"
     "strq[2]=\"&lt;!--&lt;script&gt;\";\n"
     "stra[2]=\"comment opener\";\n"
     "strq[3]=\"empty answer\";\n"
     "stra[3]=\"\";\n"
     "strq[4]=\"\";\n"
     "stra[4]=\"empty question\";\n"
     "strq[5]=\"the tree\";\n"
     "stra[5]=\"l'arbre\";\n"
     "strq[6]=\"the coffee\";\n"
     "stra[6]=\"le caf\xC3\xA9\";\n"
     "strq[7]=\"a &amp; b\";\n"
     "stra[7]=\"x &lt; y\";\n"
     "strq[8]=\"slash / here\";\n"
     "stra[8]=\"tab\there\";\n"
     "strq[9]=\"the key\";\n"
     "stra[9]=\"la cl\xC3\xA9\";\n"},
};

// The page of the quiz's cards.
std::string PageOfQuiz(const fs::path& quiz, const std::string& outputName) {
    return BrowserPage(MakeBookModel(LoadQuiz(quiz)->cards, outputName));
}

TEST(BrowserPageTest, RendersThePageByteForByte) {
    const std::string page = PageOfQuiz(kDataFolder / "drill_25.sqa", "drill");
    const std::string expected = KeptBrowserPage();
    EXPECT_EQ(FirstDifference(page, expected), "");
    EXPECT_EQ(page.find('\r'), std::string::npos);
}

TEST(BrowserPageTest, TitleCountAndCardLinesFollowTheQuiz) {
    for (const PageCase& c : kPageCases) {
        SCOPED_TRACE(c.quiz);
        const std::string page = PageOfQuiz(kDataFolder / c.quiz, c.outputName);
        EXPECT_EQ(FirstDifference(page, BrowserPageWith(c.title, c.count, c.cardLines)), "");
    }
}

// A disk that fills while the page is written (a file size limit stands in for it): the
// failure is reported with its reason, the earlier page stays byte for byte and nothing
// unfinished is left beside it.
TEST(BrowserPageTest, ADiskThatFillsIsReportedAndKeepsTheEarlierPage) {
    ScratchFolder folder;
    const std::string earlier = "<html>the page of an earlier create</html>\n";
    WriteBytes(folder / "drill.html", earlier);
    OutputSet outputs;
    outputs.files.push_back({"drill.html", PageOfQuiz(kDataFolder / "drill_25.sqa", "drill")});

    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto savedSignal = std::signal(SIGXFSZ, SIG_IGN);  // EFBIG rather than an end
    rlimit small = saved;
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const Result<> status = WriteOutputs(folder.path(), outputs);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, savedSignal);

    EXPECT_FALSE(status.made());
    EXPECT_NE(
        status.reason().find("Cannot write \"" + folder / "drill.html" + "\": File too large."),
        std::string::npos)
        << status.reason();
    EXPECT_EQ(ReadBytes(folder / "drill.html"), earlier);
    for (const auto& entry : fs::recursive_directory_iterator(folder.path())) {
        if (entry.is_regular_file()) {
            EXPECT_EQ(entry.path().filename(), "drill.html");
        }
    }
}

struct EscapeCase {
    const char* name;
    std::string text;
    std::string escaped;
};

TEST(EscapeScriptStringTest, KeepsEveryTextInsideItsString) {
    const EscapeCase cases[] = {
        {"empty", "", ""},
        {"plain and multi-byte", "caf\xC3\xA9 \xE6\x97\xA5", "caf\xC3\xA9 \xE6\x97\xA5"},
        {"double quote", "say \"hi\"", "say \\\"hi\\\""},
        {"backslash", "C:\\temp", "C:\\\\temp"},
        {"trailing backslash", "end\\", "end\\\\"},
        {"quote after backslash", "\\\";alert(1)//", "\\\\\\\";alert(1)//"},
        {"apostrophe and markup", "l'<b>x</b>", "l'<b>x<\\/b>"},
        {"script end tag", "</script>", "<\\/script>"},
        {"end tag in capitals", "</SCRIPT>", "<\\/SCRIPT>"},
        {"lone less-than", "a < b <", "a < b <"},
        {"comment opener", "<!--<script>", "<\\!--<script>"},
        {"line and paragraph separators",
         "a\xE2\x80\xA8"
         "b\xE2\x80\xA9",
         "a\\u2028b\\u2029"},
        {"other characters from the same block", "\xE2\x80\xA6\xE2\x80\xAA",
         "\xE2\x80\xA6\xE2\x80\xAA"},
        {"cut separator", "\xE2\x80", "\xE2\x80"},
        {"line ends", "a\nb\rc", "a\\nb\\rc"},
        {"tab", "a\tb", "a\tb"},
        // The longest stored text doubles to the longest escaped text.
        {"full slot of quotes", std::string(255, '"'),
         [] {
             std::string s;
             for (int i = 0; i < 255; ++i)
                 s += "\\\"";
             return s;
         }()},
    };
    for (const EscapeCase& c : cases) {
        EXPECT_EQ(EscapeScriptString(c.text), c.escaped) << c.name;
    }
}

}  // namespace
