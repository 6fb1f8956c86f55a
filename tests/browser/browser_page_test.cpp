#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "browser_page.h"
#include "card_store.h"
#include "markup_escape.h"
#include "quiz_loader.h"

namespace {

namespace fs = std::filesystem;

const fs::path kDataFolder = SQA_BROWSER_DATA_DIR;

std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void LoadQuiz(const fs::path& quiz) {
    ClearCardStore();
    std::FILE* file = std::fopen(quiz.c_str(), "rb");
    ASSERT_NE(file, nullptr) << quiz;
    ASSERT_EQ(LoadQuizFile(file, [](const char*) { return true; }), LoadResult::kLoaded);
}

class TempFolder {
  public:
    TempFolder() {
        std::string pattern = (fs::temp_directory_path() / "browser-page-XXXXXX").string();
        path_ = mkdtemp(pattern.data());
    }
    ~TempFolder() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    const fs::path& path() const { return path_; }

  private:
    fs::path path_;
};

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

struct PageCase {
    const char* quiz;
    const char* outputName;
    const char* expectedPage;
};

// Each expected page was put together from the page's piece table, with the card strings
// escaped by hand.
const PageCase kPageCases[] = {
    {"empty.sqa", "a<b>\"c\"", "page_0_cards.html"},
    {"hostile_3.sqa", "Q&A", "page_3_cards.html"},
    {"vocab_10.sqa",
     "\xC3\x9C"
     "bung \xE6\x97\xA5\xE6\x9C\xAC",
     "page_10_cards.html"},
    {"drill_25.sqa", "drill", "page_25_cards.html"},
};

TEST(BrowserPageTest, WritesThePageByteForByte) {
    for (const PageCase& c : kPageCases) {
        SCOPED_TRACE(c.expectedPage);
        LoadQuiz(kDataFolder / c.quiz);
        TempFolder folder;
        const WriteStatus status = WriteBrowserPage(folder.path().string(), c.outputName);
        ASSERT_TRUE(status.ok) << status.message;

        const std::string page = ReadBytes(folder.path() / (std::string(c.outputName) + ".html"));
        const std::string expected = ReadBytes(kDataFolder / c.expectedPage);
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(FirstDifference(page, expected), "");
        EXPECT_EQ(page.find('\r'), std::string::npos);
    }
}

TEST(BrowserPageTest, ALaterWriteReplacesThePage) {
    TempFolder folder;
    LoadQuiz(kDataFolder / "drill_25.sqa");
    ASSERT_TRUE(WriteBrowserPage(folder.path().string(), "drill").ok);
    LoadQuiz(kDataFolder / "empty.sqa");
    ASSERT_TRUE(WriteBrowserPage(folder.path().string() + "/", "a<b>\"c\"").ok);
    ASSERT_TRUE(WriteBrowserPage(folder.path().string() + "/", "drill").ok);

    const std::string emptyPage = ReadBytes(kDataFolder / "page_0_cards.html");
    const std::string page = ReadBytes(folder.path() / "drill.html");
    // Only the title differs from the page of the empty quiz under its own name.
    EXPECT_EQ(page.size(), emptyPage.size() - std::string_view("a&lt;b&gt;&quot;c&quot;").size() +
                               std::string_view("drill").size());
    EXPECT_NE(page.find("<title>drill</title>\n"), std::string::npos);
    EXPECT_NE(page.find("var num=0;\nvar qa=0;"), std::string::npos);
}

TEST(BrowserPageTest, AFileThatCannotBeWrittenIsReportedWithItsName) {
    TempFolder folder;
    // A regular file where the folder should be: the page cannot be created, even as root.
    const fs::path notAFolder = folder.path() / "plain-file";
    std::ofstream(notAFolder) << "x";
    LoadQuiz(kDataFolder / "drill_25.sqa");

    const WriteStatus status = WriteBrowserPage(notAFolder.string(), "drill");
    EXPECT_FALSE(status.ok);
    EXPECT_NE(status.message.find((notAFolder / "drill.html").string()), std::string::npos)
        << status.message;
    EXPECT_NE(status.message.find("Not a directory"), std::string::npos) << status.message;
}

TEST(BrowserPageTest, AFullDeviceIsReportedNotHidden) {
    if (!fs::exists("/dev/full")) {
        GTEST_SKIP() << "no /dev/full";
    }
    LoadQuiz(kDataFolder / "drill_25.sqa");
    // "/dev" + "full" + ".html" is not /dev/full, so aim at it through a link.
    TempFolder folder;
    fs::create_symlink("/dev/full", folder.path() / "full.html");
    const WriteStatus status = WriteBrowserPage(folder.path().string(), "full");
    EXPECT_FALSE(status.ok);
    EXPECT_NE(status.message.find("No space left on device"), std::string::npos) << status.message;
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

TEST(EscapeMarkupTest, EscapesTheFourMarkupCharactersOnly) {
    const EscapeCase cases[] = {
        {"plain", "Vocab 2024", "Vocab 2024"},
        {"ampersand", "Q&A", "Q&amp;A"},
        {"angle brackets", "a<b>c", "a&lt;b&gt;c"},
        {"double quote", "\"x\"", "&quot;x&quot;"},
        {"apostrophe and non-ASCII", "l'\xC3\xA9t\xC3\xA9", "l'\xC3\xA9t\xC3\xA9"},
        {"already escaped", "&amp;", "&amp;amp;"},
    };
    for (const EscapeCase& c : cases) {
        EXPECT_EQ(EscapeMarkup(c.text), c.escaped) << c.name;
    }
}

}  // namespace
