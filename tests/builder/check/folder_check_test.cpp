/*
 * Runs CheckFolder on small folders of quiz files and pins down what it finds, where, and in which
 * words, along with the texts that FindingText and CheckSummary make of it. A test builds a folder
 * in its scratch folder or takes a fixture, passes it through Check, and gives the result to
 * ExpectFindings, which compares it in order with rows of file, line and a piece of the message.
 * The legacy code page is shared state, so SetUp sets it anew for each test. Where a create runs
 * on the same folder, the check goes first, because the create writes its merged quiz file there.
 */
#include "builder/check/folder_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "builder/create_command.h"
#include "builder/render/merged_quiz.h"
#include "core/card_store.h"
#include "core/line_reader.h"
#include "core/quiz_limits.h"
#include "core/quiz_loader.h"
#include "platform/code_page.h"
#include "tests/builder/builder_test_support.h"

namespace {

// One expected finding: where, and a word its message must hold.
struct Expected {
    std::string file;
    std::size_t line;
    // Searched for inside the message, so a row can give one telling number or a whole sentence
    // and leave the rest of the wording free.
    std::string word;
};

// Compares by position, so the rows must be in the order the check reports: in the tables here
// file names ascend and, within a file, line numbers do not go back. A finding that is not listed
// fails the test just as a missing one does.
void ExpectFindings(const FolderCheck& check, const std::vector<Expected>& expected) {
    std::string all;
    for (const Finding& finding : check.findings)
        all += FindingText("F", finding) + "\n";
    // The count is asserted before the loop because the loop indexes check.findings by row. The
    // findings are printed with the failure, since two numbers alone would not tell which finding
    // is extra or missing.
    ASSERT_EQ(check.findings.size(), expected.size()) << all;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const Finding& finding = check.findings[i];
        const Expected& row = expected[i];
        EXPECT_EQ(finding.file + ":" + std::to_string(finding.line),
                  row.file + ":" + std::to_string(row.line))
            << "finding " << i << ": " << finding.message;
        EXPECT_NE(finding.message.find(row.word), std::string::npos)
            << row.file << ":" << row.line << ": \"" << row.word << "\" not in \""
            << finding.message << "\"";
    }
}

class FolderCheckTest : public ::testing::Test {
  protected:
    // Makes the meaning of bytes above 7F in files without a UTF-8 mark independent of the
    // machine. Expected texts such as "(CP1252)" rest on this page.
    void SetUp() override { platform::SetAnsiCodePage("1252"); }

    // A check as zandel-cli runs it; the folders here are absolute.
    static FolderCheck Check(const std::string& folderText) {
        Result<FolderCheck> check = CheckFolder({}, folderText);
        // A failed check is recorded here, and an empty FolderCheck then lets the test run on. The
        // test stays failed even where no finding is expected.
        EXPECT_TRUE(check) << check.reason();
        return check ? std::move(check).value() : FolderCheck{};
    }

    // A folder named `name` in the scratch folder holding one quiz file.
    std::string FolderWith(const std::string& fileName, std::string_view bytes,
                           const std::string& name = "set") {
        // Adds to a folder that is already there and does not clear it: a loop that reuses the
        // default name has to remove the folder first or write the same file name again.
        const std::string source = scratch / name;
        MakeFolders(source);
        WriteBytes(source + "/" + fileName, bytes);
        return source;
    }

    // gtest makes a new fixture object for each test, so tests do not share this folder, but the
    // rows of one table do.
    ScratchFolder scratch;
};

// One file for each kind of finding; the table names where each falls.
TEST_F(FolderCheckTest, EachFindingOfTheFixtureAtItsFileAndLine) {
    const FolderCheck check = Check(TestDataPath("check/findings"));
    ExpectFindings(check, {
                              {"bad_bytes_ansi.sqa", 3, "\\x81 at column 4"},
                              {"bad_bytes_utf8.sqa", 5, "1 more place"},
                              {"duplicate.sqa", 7, "duplicate.sqa:3"},
                              {"empty.sqa", 1, "empty file"},
                              {"empty_text.sqa", 3, "empty question"},
                              {"empty_text.sqa", 6, "empty answer"},
                              {"header_case.sqa", 1, "\"qa\""},
                              {"header_only.sqa", 1, "no card lines"},
                              {"kind_mark.sqa", 1, "kind mark \"u\""},
                              {"leftover.sqa", 5, "left over"},
                              {"lone_cr.sqa", 3, "carriage return at column 5"},
                              {"long_line.sqa", 3, "300 bytes is cut at 255"},
                              {"long_line.sqa", 4, "left over"},  // the cut shifted the pairs
                              {"long_text.sqa", 3, "400 bytes in UTF-8 is cut to 254"},
                              {"mac.sqa", 1, "carriage returns alone"},
                              {"mac.sqa", 1, "no card lines"},
                              {"nul.sqa", 3, "NUL byte at column 3 ends the line"},
                              {"nul.sqa", 6, "stray NUL"},
                              {"nul.sqa", 6, "ends the text: the rest of the file (11 bytes)"},
                              {"password.sqa", 2, "password"},
                              {"scrambled_other.sqa", 1, "scrambled"},
                          });
    EXPECT_EQ(check.files, 17);  // e_findings.sqa, the merged file of an earlier create, too
    // That this equals the file count is chance: some files hold no card and others more than one.
    // The next test ties the number to what a create writes.
    EXPECT_EQ(check.cards, 17);
}

TEST_F(FolderCheckTest, ACreateOfTheFixtureWritesAsManyCardsAsTheCheckCounts) {
    const std::string source = scratch / "findings";
    // Works on a copy because the create writes into the folder it reads. e_findings.sqa comes
    // along in the copy, and the create has to write over it.
    std::filesystem::copy(TestDataPath("check/findings"), source);
    const FolderCheck check = Check(source);

    const CreateResult created = RunCreateCommand({{}, source, {}});
    ASSERT_EQ(created.outcome, CreateOutcome::kCreated) << created.message;
    // Reads the merged file back through the loader, so the comparison counts the cards a reader
    // gets. The file's name is "e_" and the folder's name.
    const LoadedQuizFile merged = LoadQuizFileAt(source + "/e_findings.sqa");
    ASSERT_EQ(merged.result, LoadResult::kLoaded);
    EXPECT_EQ(static_cast<int>(merged.cards.size()), check.cards);
    // Without this, a check and a create that both came to 0 cards would agree and pass.
    EXPECT_GT(check.cards, 0);
}

TEST_F(FolderCheckTest, ACleanFolderHasNoFindingAndNothingIsWritten) {
    const std::string source = scratch / "clean";
    std::filesystem::copy(TestDataPath("check/clean"), source);
    // Listed before the check and compared after it, so a file that the check left behind or
    // removed would show.
    const std::vector<std::string> before = FilesBelow(source);
    const FolderCheck check = Check(source);
    ExpectFindings(check, {});
    EXPECT_EQ(CheckSummary(check), "3 files, 4 cards, 0 findings");
    EXPECT_EQ(FilesBelow(source), before);
}

// Small single files for the edges of the reading rules.
TEST_F(FolderCheckTest, EdgesOfTheReadingRules) {
    // These three bytes must not count as text: the row that puts them before a header still
    // expects the mark "qA" to be read, and the row that holds nothing else expects an empty file.
    const std::string bom = "\xEF\xBB\xBF";
    const struct {
        const char* name;
        // A std::string because some rows hold NUL bytes; those rows pass the length, as the text
        // would otherwise end at the first NUL. The row that starts with a NUL passes 11, so 10
        // bytes follow it, the number its message names.
        std::string bytes;
        // An empty list guards against false alarms: the lone bytes \xE9 and \x80 in a plain file,
        // for example, are characters in CP1252 and must raise nothing.
        std::vector<Expected> expected;
    } cases[] = {
        {"254 bytes and a CR LF straddling the limit are one line",
         "QA  x\r\n\r\n" + std::string(254, 'q') + "\r\nanswer\r\n",
         {}},
        {"256 bytes: the last one becomes a line",
         "QA  x\n\n" + std::string(256, 'q') + "\nanswer\n",
         {{"a.sqa", 3, "line of 256 bytes is cut at 255"}, {"a.sqa", 4, "left over"}}},
        {"a long header pushes its rest into the password line",
         "QA  " + std::string(300, 't') + "\n\nq\na\n",
         {{"a.sqa", 1, "the rest becomes the password line"},
          {"a.sqa", 1, "password line: the merge ignores it"},
          {"a.sqa", 2, "empty question"},  // the real password line is read as a card line
          {"a.sqa", 4, "left over"}}},
        {"a column counts from the start of the file's line, not of the piece read",
         "QA  x\n\n" + std::string(260, 'q') + "\x81\nanswer\n",
         {{"a.sqa", 3, "cut at 255"}, {"a.sqa", 3, "column 261"}, {"a.sqa", 4, "left over"}}},
        {"a byte order mark is not column 1", bom + "qA  x\n\nq\na\n", {{"a.sqa", 1, "\"qA\""}}},
        {"a character cut short is one run",
         "QAU x\n\nq \xE3\x81\nanswer \xF0\x9F\x98\x80\n",
         {{"a.sqa", 3, "bytes \\xE3\\x81 at column 3 are not valid UTF-8"}}},
        {"a surrogate written as UTF-8 is not valid",
         "QAU x\n\n\xED\xA0\x80\nanswer\n",
         {{"a.sqa", 3, "bytes \\xED\\xA0\\x80 at column 1"}}},
        {"bytes a plain file may hold are valid", "QA  x\n\n\xE9t\xE9 \x80\nsummer\n", {}},
        {"a NUL at the very start ends the text",
         std::string("\0QA  x\n\nq\na\n", 11),
         {{"a.sqa", 1, "first line \"\" is not a header"},
          {"a.sqa", 1, "ends the text: the rest of the file (10 bytes)"},
          {"a.sqa", 1, "no card lines"}}},
        {"a NUL before a line end leaves an empty line",
         std::string("QA  x\n\nq\0\na\n", 12),
         {{"a.sqa", 3, "NUL byte at column 2 ends the line"},
          {"a.sqa", 3, "empty answer"},
          {"a.sqa", 4, "left over"}}},
        {"an empty question in an answer-first file is its second line",
         "AQ  x\n\nanswer\n\n",
         {{"a.sqa", 4, "empty question"}}},
        {"one empty line at the end is left over",
         "QA  x\n\nq\na\n\n",
         {{"a.sqa", 5, "empty line left over"}}},
        {"a header and a password line but no card",
         "QA  x\nsecret\n",
         {{"a.sqa", 1, "no card lines"}, {"a.sqa", 2, "password"}}},
        {"a byte order mark alone is an empty file", bom, {{"a.sqa", 1, "empty file"}}},
        {"a carriage return right before the line end costs nothing", "QA  x\n\nq\r\r\na\n", {}},
        {"a kind mark that is a tab", "QA\tx\n\nq\na\n", {{"a.sqa", 1, "kind mark \"\\x09\""}}},
        {"the same question twice in one file",
         "QA  x\n\nsame\n1\nother\n2\nsame\n3\n",
         {{"a.sqa", 7, "is also at"}}},
        {"a repeated question of an answer-first file is at its question's line",
         "AQ  x\n\n1\nsame\n2\nother\n3\nsame\n",
         {{"a.sqa", 8, "\"same\" is also at " + (scratch / "set/a.sqa:4")}}},
        {"a repeated question is shown on one line",
         "QA  x\n\nq\x1B[31m\n1\nq\x1B[31m\n2\n",
         {{"a.sqa", 5, "\"q\\x1B[31m\" is also at"}}},
        {"a repeated question of 40 bytes is quoted whole",
         "QA  x\n\n" + std::string(40, 'r') + "\n1\n" + std::string(40, 'r') + "\n2\n",
         {{"a.sqa", 5, "question \"" + std::string(40, 'r') + "\" is also at"}}},
        {"one of 41 bytes is cut after 40",
         "QA  x\n\n" + std::string(41, 'r') + "\n1\n" + std::string(41, 'r') + "\n2\n",
         {{"a.sqa", 5, "question \"" + std::string(40, 'r') + "...\" is also at"}}},
        {"a cut does not split a character",
         "QAU x\n\n" + std::string(39, 'r') + "\xC3\xA9\n1\n" + std::string(39, 'r') +
             "\xC3\xA9\n2\n",
         {{"a.sqa", 5, "question \"" + std::string(39, 'r') + "...\" is also at"}}},

        // Slips of authors, each told with its fix.
        {"a legacy mark on a file saved as UTF-8, told at its first such line",
         "QA  Capitals\n\nFrance\nParis\nle caf\xC3\xA9\nNo\xC3\xABl\n",
         {{"a.sqa", 5,
           "(CP1252), but the text reads as UTF-8 and would show garbled: mark it \"QAU\", as "
           "in \"QAU Capitals\""}}},
        {"the fix keeps an answer-first file's order",
         "AQ  x\n\nNo\xC3\xABl\nChristmas\n",
         {{"a.sqa", 3, "mark it \"AQU\", as in \"AQU x\""}}},
        {"a UTF-8 title is told at the header",
         "QA  Caf\xC3\xA9\n\nq\na\n",
         {{"a.sqa", 1, "as in \"QAU Caf\xC3\xA9\""}}},
        {"a file that is not all UTF-8 is not told to be", "QA  x\n\ncaf\xC3\xA9\n\xE9t\xE9\n", {}},
        {"a password line, which the merge ignores, is not the place",
         "QA  x\nsecr\xC3\xA9t\nq\na\n",
         {{"a.sqa", 2, "password line"}}},
        {"a first line that is not a header becomes the title and the password",
         "France\nParis\nJapan\nTokyo\n",
         {{"a.sqa", 1,
           "first line \"France\" is not a header: it is read as the title, and the next line "
           "as the password; start the file with a header line such as \"QAU My quiz\""},
          {"a.sqa", 2, "password line"}}},
        {"without a header, the header to write is told once",
         "No\xC3\xABl\nChristmas\nq\na\n",
         {{"a.sqa", 1, "is not a header"}, {"a.sqa", 2, "password line"}}},
        {"question and answer on one line with a tab between them",
         "QA  x\n\nq\ta\n",
         {{"a.sqa", 3, "tab at column 2: question and answer go on separate lines"},
          {"a.sqa", 3, "left over"}}},
        {"a tab-separated file pairs its lines wrongly",
         "QA  x\n\nFrance\tParis\nJapan\tTokyo\n",
         {{"a.sqa", 3, "tab at column 7"}, {"a.sqa", 4, "tab at column 6"}}},
        {"a UTF-8 file with a legacy byte is told the line, the byte and the fix",
         "QAU x\n\ncaf\xE9\ncoffee\n\xE9t\xE9\nsummer\n",
         {{"a.sqa", 3,
           "byte \\xE9 at column 4 is not valid UTF-8; it shows as U+FFFD; save the file as "
           "UTF-8, or, if it is written in CP1252, mark it \"QA \""},
          {"a.sqa", 5,
           "byte \\xE9 at column 1 is not valid UTF-8; it shows as U+FFFD (and 1 more place on "
           "this line)"}}},
    };
    // Three of the rows fix how a repeated question is quoted: 40 bytes stay whole and 41 are cut
    // to 40. In the third, 39 letters and a two-byte character make 41 bytes; a cut at 40 would
    // fall inside the character, so just the 39 letters are kept.
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        // Clears the default folder of FolderWith, so that nothing from an earlier row adds
        // findings. The name "set" is also part of the path expected in one repeated-question
        // message, so the two have to change together.
        std::filesystem::remove_all(scratch / "set");
        ExpectFindings(Check(FolderWith("a.sqa", row.bytes)), row.expected);
    }
}

TEST_F(FolderCheckTest, ALineOfExactlyTheLimitIsOneLineAndNoFinding) {
    // The limit counts the bytes before the line end: with CR LF the line takes kMaxLineBytes + 2
    // bytes in the file and still has to come through as one.
    const std::string line(kMaxLineBytes, 'q');
    for (const char* end : {"\n", "\r\n"}) {
        SCOPED_TRACE(end[0] == '\r' ? "CR LF" : "LF");
        // The long line is the question. If its line end were read as a separate line, that would
        // become the answer and "answer" would be left over, so the mistake would show as a
        // finding.
        const std::string text = "QA  x\n\n" + line + end + "answer\n";
        const FolderCheck check = Check(FolderWith("a.sqa", text));
        ExpectFindings(check, {});
    }
}

TEST_F(FolderCheckTest, InvalidBytesFollowTheLegacyCodePageInForce) {
    platform::SetAnsiCodePage("932");
    // 82 A0 is one character in CP932; a lead byte at the end of the text is cut short.
    const std::string source = FolderWith("a.sqa", "QA  x\n\n\x82\xA0\nq \x82\n");
    ExpectFindings(Check(source), {{"a.sqa", 4, "\\x82 at column 3 is not valid CP932"}});
    platform::SetAnsiCodePage("1252");
}

// The limits of the whole folder are told where they fall.
TEST_F(FolderCheckTest, LimitsSayWhereTheyFall) {
    // Makes the text of a quiz file with `count` cards whose questions begin with the numbers from
    // `first` on. The numbers keep the questions distinct, also between files given separate
    // ranges; a repeated question would add findings of its own.
    auto cards = [](int first, int count, std::size_t textBytes) {
        std::string text = "QA  x\n\n";
        for (int i = first; i < first + count; ++i) {
            std::string question = std::to_string(i);
            // std::max keeps a number that is longer than textBytes whole: with textBytes 1,
            // question 6000 stays four bytes and is not cut to "6".
            question.resize(std::max(question.size(), textBytes), 'q');
            text += question + "\n" + std::string(textBytes, 'a') + "\n";
        }
        return text;
    };
    // Cards of 250-byte texts: each adds 502 bytes to the merged quiz file.
    const std::size_t mergedHeader = std::string("QA* set\n\n").size();
    // 502 is 250 + 1 + 250 + 1, two texts with their line feeds, after the 9 bytes of the header
    // are taken off. The division rounds down, so `fit` cards are the most that stay within the
    // limit, and card number `fit`, counted from 0, is the first that does not.
    const int fit = static_cast<int>((kMaxQuizFileBytes - mergedHeader) / 502);

    const struct {
        const char* name;
        std::function<void(const std::string& folder)> fill;
        std::vector<Expected> expected;
        // Counted apart from the merged size: the row that passes that limit still expects 3200
        // cards, while cards beyond the card limit or in a file left out are not counted.
        int cards;
    } cases[] = {
        {"the card limit falls inside the second file",
         [&](const std::string& folder) {
             WriteBytes(folder + "/a.sqa", cards(0, kMaxCards - 1, 1));
             WriteBytes(folder + "/b.sqa", cards(kMaxCards, 3, 1));
         },
         {{"b.sqa", 5, "card limit of 6001"}},
         kMaxCards},
        {"the second file's last card fills the last slot",
         [&](const std::string& folder) {
             WriteBytes(folder + "/a.sqa", cards(0, kMaxCards - 1, 1));
             // 6000 cards and 1 come to exactly 6001: reaching the limit is no finding, only
             // passing it.
             WriteBytes(folder + "/b.sqa", cards(kMaxCards, 1, 1));
         },
         {},
         kMaxCards},
        {"the quiz file limit falls on the first file beyond it",
         [&](const std::string& folder) {
             // Counting from 0 up to and including kMaxSources writes one file too many, and
             // f1000.sqa is the 1001st.
             for (int i = 0; i <= kMaxSources; ++i) {
                 char name[16];
                 // Leading zeros make the order by name the same as the order by number. Without
                 // them f1000.sqa would sort before f2.sqa and would not be the file beyond the
                 // limit.
                 std::snprintf(name, sizeof name, "f%04d.sqa", i);
                 WriteBytes(folder + "/" + name, cards(i, 1, 8));
             }
         },
         {{"f1000.sqa", 1, "limit of 1000 quiz files"}},
         kMaxSources},
        {"the merged quiz file passes its size limit",
         [&](const std::string& folder) {
             WriteBytes(folder + "/a.sqa", cards(0, 1600, 250));
             WriteBytes(folder + "/b.sqa", cards(1600, 1600, 250));
         },
         {{"b.sqa", static_cast<std::size_t>(3 + 2 * (fit - 1600)),
           "only the first " + std::to_string(fit) + " of 3200"}},
         3200},
        {"a file over the size limit is left out",
         [&](const std::string& folder) {
             // One byte over the limit. The text has neither header nor cards, yet the size is the
             // one finding expected, so the content of a file left out is not judged.
             WriteBytes(folder + "/big.sqa", std::string(kMaxQuizFileBytes + 1, 'x'));
         },
         {{"big.sqa", 1, "over the limit"}},
         0},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const std::string folder = scratch / "set";
        std::filesystem::remove_all(folder);
        MakeFolders(folder);
        row.fill(folder);
        const FolderCheck check = Check(folder);
        ExpectFindings(check, row.expected);
        EXPECT_EQ(check.cards, row.cards);
    }
}

// An entry named like a quiz file that holds no cards is told by what it is, so that a
// folder unpacked from an archive does not lose a file without a word.
TEST_F(FolderCheckTest, AnEntryNamedLikeAQuizFileThatIsNoFileIsToldByWhatItIs) {
    const struct {
        const char* name;
        // Makes the entry b.sqa beside a good a.sqa. The odd entry must cost nothing but itself,
        // hence the one card expected below.
        std::function<void(const std::string& entry)> make;
        const char* says;
    } cases[] = {
        {"folder", [](const std::string& entry) { MakeFolders(entry); }, "a folder, not a file"},
        {"link to a folder",
         [](const std::string& entry) {
             // The target is named b.sqa.d, which does not end in .sqa, so that only the link is
             // taken for a quiz file.
             MakeFolders(entry + ".d");
             std::filesystem::create_symlink(entry + ".d", entry);
         },
         "a link to a folder, not to a file"},
        {"link to a device",
         [](const std::string& entry) { std::filesystem::create_symlink("/dev/null", entry); },
         "a link to a device, not to a file"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        // The row's name becomes the folder's name, so each row starts in a folder of its own and
        // nothing has to be removed.
        const std::string folder = FolderWith("a.sqa", "QAU a\n\nq\na\n", row.name);
        row.make(folder + "/b.sqa");
        const FolderCheck check = Check(folder);
        ExpectFindings(
            check, {{"b.sqa", 1,
                     std::string(row.says) + ": the merge reads only files, and it is left out"}});
        EXPECT_EQ(check.cards, 1);
    }
}

// A path fills its row of the source table with its NUL: 1023 bytes is the longest kept.
TEST_F(FolderCheckTest, APathTooLongIsLeftOut) {
    const struct {
        std::size_t pathBytes;
        bool leftOut;
    } cases[] = {{kPathBytes - 1, false}, {kPathBytes, true}, {kPathBytes + 1, true}};
    for (const auto& row : cases) {
        SCOPED_TRACE(row.pathBytes);
        // Folder names of 200 bytes, nested until a file name can make up the rest.
        std::string folder = scratch / ("deep" + std::to_string(row.pathBytes));
        // Looks at what is left for the file name after its slash. Common file systems allow 255
        // bytes in a name, and each round uses up 201, so a rest that starts above 255 ends
        // between 55 and 255: room for ".sqa" and at least 51 letters.
        while (row.pathBytes - folder.size() - 1 > 255)
            folder += "/" + std::string(200, 'd');
        const std::string name = std::string(row.pathBytes - folder.size() - 1 - 4, 'f') + ".sqa";
        MakeFolders(folder);
        WriteBytes(folder + "/" + name, "QA  x\n\nq\na\n");
        // Confirms the arithmetic above, since a path one byte off would test the wrong side of
        // the limit.
        ASSERT_EQ((folder + "/" + name).size(), row.pathBytes);
        const FolderCheck check = Check(folder);
        if (row.leftOut) {
            ExpectFindings(check, {{name, 1,
                                    "path of " + std::to_string(row.pathBytes) +
                                        " bytes is over the limit of 1023: the file is left out"}});
        } else {
            ExpectFindings(check, {});
        }
        EXPECT_EQ(check.cards, row.leftOut ? 0 : 1);
    }
}

TEST_F(FolderCheckTest, FindingsAndSummaryAreWrittenAsEditorsReadThem) {
    const struct {
        std::string folderText;
        Finding finding;
        // The last row mixes both cases: the lone \xE9 of the folder is not UTF-8 and comes out as
        // an escape, \xC3\xA9 in the file name is a valid character and stays, and the delete byte
        // \x7F is escaped although it is ASCII.
        std::string text;
    } cases[] = {
        {"vocab",
         {"french.sqa", 12, "line of 301 bytes"},
         "vocab/french.sqa:12: line of 301 bytes"},
        {"vocab/", {"french.sqa", 12, "m"}, "vocab/french.sqa:12: m"},
        {"vocab", {"", 0, "no quiz file"}, "vocab: no quiz file"},
        {"", {"", 0, "no folder given"}, "\"\": no folder given"},
        // Names show as the create's messages show them, and a finding stays one line.
        {"a\nb", {"", 0, "m"}, "a\\x0Ab: m"},
        {"v", {"x\x1B[31m.sqa", 1, "m"}, "v/x\\x1B[31m.sqa:1: m"},
        {"caf\xE9",
         {"\xC3\xA9t\xC3\xA9\x7F.sqa", 2, "m"},
         "caf\\xE9/\xC3\xA9t\xC3\xA9\\x7F.sqa:2: m"},
    };
    for (const auto& row : cases)
        EXPECT_EQ(FindingText(row.folderText, row.finding), row.text) << row.text;

    // Covers the singular forms, which need a count of exactly 1; the summary of the clean folder
    // covers the plural ones, also for 0.
    FolderCheck one;
    one.files = 1;
    one.cards = 1;
    one.findings.resize(1);
    EXPECT_EQ(CheckSummary(one), "1 file, 1 card, 1 finding");
}

// Where a create answers "Not found.", the check says so as a finding.
TEST_F(FolderCheckTest, AFolderWithoutQuizFilesOrNoFolderIsTheCreatesNotFound) {
    MakeFolders(scratch / "empty");
    WriteBytes(scratch / "a_file", "QA  x\n\nq\na\n");
    const std::pair<std::string, const char*> cases[] = {
        {scratch / "empty", "no quiz file (*.sqa) here"},
        {"", "no folder given"},
        {scratch / "missing", "no folder here"},
        {scratch / "a_file", "a file, not a folder: give the folder that holds the quiz files"},
    };
    for (const auto& [folderText, word] : cases) {
        SCOPED_TRACE(folderText);
        const FolderCheck check = Check(folderText);
        ExpectFindings(check, {{"", 0, word}});
        EXPECT_NE(check.findings[0].message.find("Not found."), std::string::npos);
    }
}

// The merged quiz file may hold exactly as many bytes as the viewer reads, not one more:
// the check and the create draw the line at the same byte.
TEST_F(FolderCheckTest, CheckAndCreateAgreeAtTheMergedSizeEdge) {
    // "QA* edge\n" and "\n", then 510 bytes for each card of two 254-byte texts.
    const std::size_t header = std::string("QA* edge\n\n").size();
    const std::size_t fullCards = (kMaxQuizFileBytes - header) / 510;
    // What the full cards leave over, from 0 to 509 bytes. The last card is sized to use it up, so
    // the merged file meets the limit to the byte.
    const std::size_t rest = kMaxQuizFileBytes - header - fullCards * 510;  // one card more
    // Two texts of at least one byte and their two line feeds need 4 bytes. If a changed limit or
    // folder name leaves less, the test stops here and does not build a card with an empty text.
    ASSERT_GE(rest, 4u);
    for (const std::size_t extra : {std::size_t{0}, std::size_t{1}}) {
        SCOPED_TRACE(extra == 0 ? "exactly the limit" : "one byte over");
        const std::string folder = scratch / "edge";
        // This also removes the e_edge.sqa that the create of the first round wrote; left there,
        // it would fail the last expectation of the second round.
        std::filesystem::remove_all(folder);
        MakeFolders(folder);
        // Two files, each below the limit of a quiz file.
        std::vector<std::string> first, second;
        for (std::size_t i = 0; i < fullCards; ++i) {
            std::vector<std::string>& lines = i < fullCards / 2 ? first : second;
            std::string question = std::to_string(i);  // no question repeated
            question.resize(254, 'q');
            lines.push_back(question);
            lines.push_back(std::string(254, 'a'));
        }
        const std::size_t lastText = rest - 2;  // two line feeds
        second.push_back(std::string(lastText / 2, 'Q'));
        // The two halves add up to lastText, at most 507 bytes, so they come to 253 and 254 at
        // most, no longer than the texts of a full card. The extra byte goes here, so the two
        // rounds differ in this one answer.
        second.push_back(std::string(lastText - lastText / 2 + extra, 'A'));
        WriteBytes(folder + "/a.sqa", QuizText("QAU a", "", first));
        WriteBytes(folder + "/b.sqa", QuizText("QAU b", "", second));

        const FolderCheck check = Check(folder);
        const CreateResult created = RunCreateCommand({{}, folder, {}});
        if (extra == 0) {
            ExpectFindings(check, {});
            ASSERT_EQ(created.outcome, CreateOutcome::kCreated) << created.message;
            EXPECT_EQ(ReadBytes(folder + "/e_edge.sqa").size(), kMaxQuizFileBytes);
        } else {
            ExpectFindings(check,
                           {{"b.sqa", 3 + 2 * (fullCards - fullCards / 2), "1536255 bytes"}});
            EXPECT_EQ(created.outcome, CreateOutcome::kFailed);
            // The create fails with the very words of the check, so a change to the message has to
            // reach both.
            EXPECT_EQ(created.message, check.findings[0].message);
            EXPECT_FALSE(PathExists(folder + "/e_edge.sqa"));
        }
    }
}

}  // namespace
