// Runs the zandel-cli program itself: exit status, standard output and standard error.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/card_store.h"
#include "core/quiz_loader.h"
#include "core/scrambler.h"
#include "tests/builder/builder_test_support.h"
#include "tests/builder/cli_runner.h"
#include "tests/support/browser_page_template.h"

namespace {

// Gives the tests a quiz folder "set" with one quiz file and an "empty" folder, both below one
// scratch folder. GoogleTest builds a new fixture for each test, so what a create leaves behind is
// seen by later runs of the same test but not by other tests. The outputs take the folder's name:
// a create of "set" writes e_set.sqa as its merged quiz file.
class ZandelCliTest : public ::testing::Test {
  protected:
    void SetUp() override {
        source = folder / "set";
        MakeFolders(source);
        // Four card lines make two cards. The byte E9 is an e with acute accent in the legacy code
        // page, so the file is not valid UTF-8 and also exercises the conversion.
        WriteBytes(source + "/a.sqa", QuizText("QA  a", "", {"caf\xE9", "coffee", "q2", "a2"}));
        empty = folder / "empty";
        MakeFolders(empty);
    }

    ScratchFolder folder;
    std::string source;
    std::string empty;
};

// The rows run in order on the same folders, so their order matters: the first one creates the
// merged file e_set.sqa, and the later checks count it, giving 2 files. The cards stay at 2,
// because those of the merged file are not counted a second time.
TEST_F(ZandelCliTest, ExitStatusAndMessages) {
    // Wrong usage prints this whole text on standard error, leaves standard output empty and exits
    // with 2.
    const std::string usage =
        "usage: zandel-cli FOLDER [--password-stdin]\n"
        "       zandel-cli --check FOLDER\n"
        "       zandel-cli --import FILE FOLDER\n"
        "       zandel-cli --export anki|apkg|mnemosyne|quizlet|study|study-app FOLDER [--output "
        "FILE]\n";
    // The statuses fall into three groups: 0 for success, 1 for nothing found or a check with
    // findings, 2 for wrong usage or a failure.
    const struct {
        const char* name;
        std::vector<std::string> arguments;
        int exitStatus;
        // Both streams are compared whole, so a stray line on the wrong stream fails the row as
        // well.
        std::string out;
        std::string err;
    } cases[] = {
        {"created", {source}, 0, "Created.\n", ""},
        // "Not found." on standard output, where scripts read it; why, on standard error.
        {"not found",
         {empty},
         1,
         "Not found.\n",
         "zandel-cli: " + empty + ": no quiz file (*.sqa) here: a create answers \"Not found.\"\n"},
        {"not found: no such folder",
         {folder / "nosuch"},
         1,
         "Not found.\n",
         "zandel-cli: " + (folder / "nosuch") +
             ": no folder here: a create answers \"Not found.\"\n"},
        {"not found: a quiz file given for its folder",
         {source + "/a.sqa"},
         1,
         "Not found.\n",
         "zandel-cli: " + source +
             "/a.sqa: a file, not a folder: give the folder that holds the quiz files; a create "
             "answers \"Not found.\"\n"},
        {"an export that finds nothing says why too",
         {"--export", "quizlet", empty},
         1,
         "Not found.\n",
         "zandel-cli: " + empty + ": no quiz file (*.sqa) here: a create answers \"Not found.\"\n"},
        {"no argument", {}, 2, "", usage},
        {"two folders", {source, empty}, 2, "", usage},
        // An unknown option is named before the usage.
        {"unknown option",
         {source, "--password"},
         2,
         "",
         "zandel-cli: unknown option \"--password\"\n" + usage},
        {"a misspelt check",
         {"--chek", source},
         2,
         "",
         "zandel-cli: unknown option \"--chek\"\n" + usage},
        {"an option is shown on one line",
         {"-\x1B[2J"},
         2,
         "",
         "zandel-cli: unknown option \"-\\x1B[2J\"\n" + usage},
        {"a password on the command line is no option",
         {"--password=x", source},
         2,
         "",
         "zandel-cli: unknown option \"--password=x\"\n" + usage},
        {"version", {"--version"}, 0, "zandel-cli " SQA_VERSION "\n", ""},
        {"a folder called --version",
         {"--", "--version"},
         1,
         "Not found.\n",
         "zandel-cli: --version: no folder here: a create answers \"Not found.\"\n"},
        {"a check takes no password", {"--check", "--password-stdin", source}, 2, "", usage},
        // One mode at a time: the option that asks for a second one is wrong usage.
        {"a check and an import", {"--check", "--import", source, source}, 2, "", usage},
        {"an export and a check", {"--export", "anki", "--check", source}, 2, "", usage},
        {"a password for an export",
         {"--password-stdin", "--export", "anki", source},
         2,
         "",
         usage},
        {"a second export of the same format",
         {"--export", "anki", "--export", "anki", source},
         2,
         "",
         usage},
        {"help after two modes", {"--check", "--import", "--help"}, 2, "", usage},
        {"an output given before its export",
         {"--output", folder / "cards.txt", "--export", "quizlet", source},
         0,
         "Exported 2 cards to " + (folder / "cards.txt") + ".\n",
         ""},
        {"a check needs a folder", {"--check"}, 2, "", usage},
        // The create of the first row left its merged quiz file, which is no finding.
        {"a clean check", {"--check", source}, 0, "2 files, 2 cards, 0 findings\n", ""},
        {"a mode asked for twice",
         {"--check", source, "--check"},
         0,
         "2 files, 2 cards, 0 findings\n",
         ""},
        {"a check of a folder without quiz files",
         {"--check", empty},
         1,
         empty + ": no quiz file (*.sqa) here: a create answers \"Not found.\"\n"
                 "0 files, 0 cards, 1 finding\n",
         ""},
    };
    // A failed expectation does not end the loop; the row's name in the message tells which case
    // broke.
    for (const auto& row : cases) {
        const CliRun run = RunCli(row.arguments, "");
        EXPECT_EQ(run.exitStatus, row.exitStatus) << row.name;
        EXPECT_EQ(run.out, row.out) << row.name;
        EXPECT_EQ(run.err, row.err) << row.name;
    }
}

TEST_F(ZandelCliTest, CheckListsFindingsAsFileLineMessageAndWritesNothing) {
    WriteBytes(source + "/b.sqa", QuizText("qa  b", "", {"q", "a", "left"}));
    // Taken after the test's own last write, so that a difference later on can only come from the
    // check.
    const std::vector<std::string> before = FilesBelow(folder.path());
    const CliRun run = RunCli({"--check", source}, "");
    EXPECT_EQ(run.exitStatus, 1);
    // The two cards of a.sqa and the one of b.sqa make 3; the leftover line counts as a finding
    // and not as a card.
    EXPECT_EQ(run.out, source +
                           "/b.sqa:1: question-first mark \"qa\" is not \"QA\": the cards "
                           "are read answer first\n" +
                           source +
                           "/b.sqa:5: line left over without a partner: it is not a card\n"
                           "2 files, 3 cards, 2 findings\n");
    EXPECT_EQ(run.err, "");
    // FilesBelow lists paths relative to the folder, so this holds only if the check added and
    // removed no file, in the source folder or beside it.
    EXPECT_EQ(FilesBelow(folder.path()), before);
}

// As a create of it fails, with the same words.
TEST_F(ZandelCliTest, CheckOfAFolderThatCannotBeReadIsAFailure) {
    ASSERT_EQ(chmod(folder.path().c_str(), 0755), 0);  // the ordinary user reaches the folder
    // Mode 0 lets nobody but root list or enter the folder. ASSERT stops the test here if that
    // fails, since the runs below would then prove nothing.
    ASSERT_EQ(chmod(source.c_str(), 0), 0);
    CliSurroundings ordinaryUser;
    ordinaryUser.asOrdinaryUser = true;
    // Both runs get the same surroundings, so their messages can be compared with each other at
    // the end.
    const CliRun check = RunCli({"--check", source}, "", ordinaryUser);
    const CliRun create = RunCli({source}, "", ordinaryUser);
    // Put back before the expectations, because a folder with mode 0 cannot be listed or emptied
    // even by its owner, unless that is root.
    chmod(source.c_str(), 0755);
    // 2 and not 1: a folder that cannot be read is a failure of the run, not a finding about its
    // quiz files, so no count line appears either.
    EXPECT_EQ(check.exitStatus, 2);
    EXPECT_EQ(check.out, "");
    EXPECT_EQ(check.err, "zandel-cli: Cannot read \"" + source + "\": Permission denied.\n");
    EXPECT_EQ(create.exitStatus, 2);
    EXPECT_EQ(create.err, check.err);
}

// The first two rows also name a folder that could be created, before or after the option. The
// checks after the loop show that the option won and the folder was left alone.
TEST_F(ZandelCliTest, HelpAndVersionAnswerInsteadOfACreate) {
    const struct {
        std::vector<std::string> arguments;
        // Fragments that must occur somewhere in standard output, so that the help text may be
        // reworded around them.
        std::vector<std::string> outHolds;
    } cases[] = {
        {{"--version", source}, {"zandel-cli " SQA_VERSION "\n"}},
        {{source, "--help"},
         {"usage: zandel-cli FOLDER", "zandel-cli --check FOLDER", "--password-stdin", "--check ",
          "--help", "--version", "Exit status"}},
        {{"-h"}, {"usage: zandel-cli FOLDER"}},
    };
    for (const auto& row : cases) {
        const CliRun run = RunCli(row.arguments, "");
        // The first argument labels the row, so each row needs at least one.
        EXPECT_EQ(run.exitStatus, 0) << row.arguments[0];
        EXPECT_EQ(run.err, "") << row.arguments[0];
        for (const std::string& part : row.outHolds)
            EXPECT_NE(run.out.find(part), std::string::npos) << part;
    }
    EXPECT_FALSE(std::filesystem::exists(source + "/epub"));
    EXPECT_FALSE(std::filesystem::exists(source + "/e_set.sqa"));
}

TEST_F(ZandelCliTest, AFolderThatIsNotThereHoldsNoQuizFile) {
    // The second value is only the middle of the expected line: the loop puts the program's name
    // in front and the answer of a create behind it.
    const std::pair<std::string, std::string> cases[] = {
        {folder / "missing", folder / "missing" + ": no folder here"},
        {"", "\"\": no folder given"},
    };
    // The answer "Not found." stays the same for both rows; only the reason on standard error
    // tells them apart.
    for (const auto& [missing, reason] : cases) {
        const CliRun run = RunCli({missing}, "");
        EXPECT_EQ(run.exitStatus, 1) << missing;
        EXPECT_EQ(run.out, "Not found.\n") << missing;
        EXPECT_EQ(run.err, "zandel-cli: " + reason + ": a create answers \"Not found.\"\n")
            << missing;
    }
}

TEST_F(ZandelCliTest, AFailureGoesToStandardErrorWithItsReason) {
    // A regular file where the epub folder must be made.
    WriteBytes(source + "/epub", "in the way");
    const CliRun run = RunCli({source}, "");
    // 2 sets a failed create apart from one that found nothing, which exits with 1 and does write
    // to standard output.
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_EQ(run.out, "");
    // The ending is the system's text for ENOTDIR, and the path names the folder that could not be
    // made, not the source folder.
    EXPECT_EQ(run.err,
              "zandel-cli: Cannot make the folder \"" + source + "/epub\": Not a directory.\n");
}

TEST_F(ZandelCliTest, APasswordFromStandardInputIsAcceptedByTheViewer) {
    // Typed as UTF-8, stored in the legacy code page (1252 here) as the window does.
    const CliRun run = RunCli({"--password-stdin", source}, "p\xC3\xA4ss w\xC3\xB6rd\r\n");
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(run.out, "Created.\n");

    // The file is read back through the loader instead of comparing bytes, which shows that it can
    // be opened and what a reader gets from it.
    const LoadedQuizFile merged = LoadQuizFileAt(source + "/e_set.sqa");
    EXPECT_EQ(merged.result, LoadResult::kLoaded);
    // Each two-byte letter has become one byte: C3 A4 is stored as E4, and C3 B6 as F6. The loader
    // hands out password lines as stored.
    EXPECT_EQ(merged.passwordLines, std::vector<std::string>{"p\xE4ss w\xF6rd"});
    // Cards, unlike password lines, come out of the loader as UTF-8: the byte E9 in a.sqa is C3 A9
    // here.
    EXPECT_EQ(merged.cards, (std::vector<Card>{{"caf\xC3\xA9", "coffee"}, {"q2", "a2"}}));
}

// Each row runs one create on a folder that holds one plain quiz file; a refused create
// leaves every file below the scratch folder as it was.
TEST_F(ZandelCliTest, FolderNamesCodePagesAndPasswordsThatAreRefusedOrTaken) {
    const std::string quiz = QuizText("QA  q", "", {"q1", "a1"});
    // Every folder made this way has the same single card, so the rows differ only in folder name,
    // code page and password.
    const auto makeSource = [&](const std::string& path) {
        MakeFolders(path);
        WriteBytes(path + "/a.sqa", quiz);
    };
    // The literals are split after \x01 and \x7F because a hex escape takes in every hex digit
    // that follows, and "b" is one. The byte FF never occurs in valid UTF-8.
    for (const char* name : {"a\nb", "a\rb",
                             "a\x01"
                             "b",
                             "a\x7F"
                             "b",
                             "\xFF", "DIR", "clash", "plain e_"}) {
        makeSource(folder / name);
    }
    makeSource(folder / "up");
    // Holds no quiz file. It serves as the working directory for "..", and it shows that an
    // unknown code page is reported, with status 2, ahead of the missing quiz file, which would
    // give 1.
    MakeFolders(folder / "up/inner");
    // A hand-written quiz under the merged quiz file's name, and a scrambled one: the
    // normal case of an earlier create.
    const std::string handWritten = QuizText("QA  mine", "", {"q", "a"});
    // The merged name is "e_" plus the folder's name, so a folder called "clash" needs exactly
    // this file name.
    WriteBytes(folder / "clash/e_clash.sqa", handWritten);
    WriteBytes(folder / "plain e_/e_plain e_.sqa", "QA* plain e_\nscrambled\n");

    // Shared by "/" and "/..", as the parent of the root folder is the root folder itself.
    const std::string rootHasNoName =
        "The folder \"/\" has no name for the outputs to take: choose a folder below it.";
    const struct {
        const char* name;
        // Passed to the program exactly as written, so it may be relative, as "." and ".." are; it
        // is then resolved from workingDirectory.
        std::string folderText;
        std::string workingDirectory;
        std::string input;  // given with --password-stdin when not empty
        // Null leaves SQA_CODEPAGE as the test itself has it.
        const char* codePage;
        int exitStatus;
        // Without the program's name and the line feed, which the comparison adds.
        std::string message;            // the line on standard error, or standard output for exit 0
        std::string writtenMergedFile;  // empty: nothing may be written
    } cases[] = {
        {"line feed", folder / "a\nb", "", "", nullptr, 2,
         "The folder name holds a line break (\\x0A): the merged quiz file's header line cannot "
         "hold it.",
         ""},
        {"carriage return", folder / "a\rb", "", "", nullptr, 2,
         "The folder name holds a line break (\\x0D): the merged quiz file's header line cannot "
         "hold it.",
         ""},
        {"control byte",
         folder / "a\x01"
                  "b",
         "", "", nullptr, 2,
         "The folder name holds the control character \\x01: the EPUB files cannot hold it.", ""},
        {"delete",
         folder / "a\x7F"
                  "b",
         "", "", nullptr, 2,
         "The folder name holds the control character \\x7F: the EPUB files cannot hold it.", ""},
        {"invalid UTF-8", folder / "\xFF", "", "", nullptr, 2,
         "The folder name is not valid UTF-8 (the byte \\xFF): the EPUB files cannot hold it.", ""},
        {"the root folder", "/", "", "", nullptr, 2, rootHasNoName, ""},
        {"above the root", "/..", "", "", nullptr, 2, rootHasNoName, ""},
        {"a trailing slash", folder / "DIR/", "", "", nullptr, 0, "Created.",
         folder / "DIR/e_DIR.sqa"},
        {"the current folder", ".", folder / "DIR", "", nullptr, 0, "Created.",
         folder / "DIR/e_DIR.sqa"},
        {"the folder above", "..", folder / "up/inner", "", nullptr, 0, "Created.",
         folder / "up/e_up.sqa"},
        {"a scrambled e_ file is replaced", folder / "plain e_", "", "", nullptr, 0, "Created.",
         folder / "plain e_/e_plain e_.sqa"},
        {"a hand-written e_ file", folder / "clash", "", "", nullptr, 2,
         "\"" + folder / "clash/e_clash.sqa" +
             "\" is a quiz file that the builder did not write, and the merged quiz file needs "
             "its name \"e_clash.sqa\": rename it, and its cards are merged with the others.",
         ""},
        {"unknown code page", folder / "DIR", "", "", "no-such-page", 2,
         "SQA_CODEPAGE is set to \"no-such-page\", a code page that this system does not know.",
         ""},
        {"unknown code page, no quiz file", folder / "up/inner", "", "", "no-such-page", 2,
         "SQA_CODEPAGE is set to \"no-such-page\", a code page that this system does not know.",
         ""},
        {"a password the code page cannot hold", folder / "DIR", "",
         "\xD0\xBF\xD0\xB0\xD1\x80\xD0\xBE\xD0\xBB\xD1\x8C\n", "1252", 2,
         "The password holds characters that the code page CP1252 cannot hold (SQA_CODEPAGE "
         "sets the code page of quiz files and passwords).",
         ""},
        {"the same password in a code page that holds it", folder / "DIR", "",
         "\xD0\xBF\xD0\xB0\xD1\x80\xD0\xBE\xD0\xBB\xD1\x8C\n", "1251", 0, "Created.",
         folder / "DIR/e_DIR.sqa"},
        {"a password that is not UTF-8", folder / "DIR", "", "caf\xE9\n", "1252", 2,
         "The password is not valid UTF-8.", ""},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        // Several rows write DIR/e_DIR.sqa. Removing it first means that its presence afterwards
        // proves this row's create wrote it, not an earlier one. Removing a file that does not
        // exist is no error.
        if (!row.writtenMergedFile.empty())
            std::filesystem::remove(row.writtenMergedFile);
        // Must follow the removal above and precede the run, so that the list differs only by what
        // the program did.
        const auto before = FilesBelow(folder.path());
        std::vector<std::string> arguments = {row.folderText};
        if (!row.input.empty())
            arguments.push_back("--password-stdin");
        // The braces fill CliSurroundings in the order of its fields; asOrdinaryUser is left out
        // and keeps its default, false.
        const CliRun run =
            RunCli(arguments, row.input, {row.workingDirectory, row.codePage, RLIM_INFINITY, {}});
        EXPECT_EQ(run.exitStatus, row.exitStatus) << run.err;
        const std::string& message = row.exitStatus == 0 ? run.out : run.err;
        // A failure's message follows the program's name.
        EXPECT_EQ(message, (row.exitStatus == 0 ? "" : "zandel-cli: ") + row.message + "\n");
        // An empty path marks a refusal, which must happen before anything is written, so even an
        // output folder left behind with a file in it fails the row.
        if (row.writtenMergedFile.empty()) {
            EXPECT_EQ(FilesBelow(folder.path()), before);
        } else {
            EXPECT_TRUE(PathExists(row.writtenMergedFile));
        }
    }
    // The list of paths cannot show a changed content, so the hand-written file is compared by its
    // bytes.
    EXPECT_EQ(ReadBytes(folder / "clash/e_clash.sqa"), handWritten);
    // The 7 bytes are the whole header line "QA* up" with its line feed. The name in it is that of
    // the folder ".." leads to, not the text that was given.
    EXPECT_EQ(ReadBytes(folder / "up/e_up.sqa").substr(0, 7), "QA* up\n");
    EXPECT_TRUE(PathExists(folder / "up/up.html"));
    // Outputs go to the folder that was named and not to the working directory.
    EXPECT_FALSE(PathExists(folder / "up/inner/epub"));
}

// The password the code page holds is the one the viewer is then asked for.
TEST_F(ZandelCliTest, APasswordOfAnotherScriptIsStoredInItsCodePage) {
    // Code page 1251 is set for the child only. The password is six Cyrillic letters, 12 bytes in
    // UTF-8.
    const CliRun run =
        RunCli({source, "--password-stdin"}, "\xD0\xBF\xD0\xB0\xD1\x80\xD0\xBE\xD0\xBB\xD1\x8C\n",
               {"", "1251", RLIM_INFINITY, {}});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    // One byte for each letter, 6 in all: the first, D0 BF, becomes EF, and the third, D1 80,
    // becomes F0.
    EXPECT_EQ(LoadQuizFileAt(source + "/e_set.sqa").passwordLines,
              std::vector<std::string>{"\xEF\xE0\xF0\xEE\xEB\xFC"});  // CP1251
}

// What a create killed before its rename left behind goes with the next create; a file of
// a create that still runs, and files of other names, stay.
TEST_F(ZandelCliTest, ACreateRemovesTheUnfinishedFilesOfAKilledOne) {
    // A child that ends at once supplies a process number that was real but no longer runs. It
    // leaves with _exit so that it does not run the exit handlers or flush the buffers copied from
    // the test.
    const pid_t gone = fork();
    if (gone == 0)
        _exit(0);
    // Until it is waited for, an ended child still holds its process number and would look alive.
    waitpid(gone, nullptr, 0);
    // The number after "unfinished-" is that of the process that wrote the file, which decides
    // whether it may go.
    const std::string killed = ".zandel-unfinished-" + std::to_string(gone) + "-0.tmp";
    // The test's own process number stands for a create still at work, as it runs throughout the
    // call below.
    const std::string running = ".zandel-unfinished-" + std::to_string(getpid()) + "-1.tmp";
    // Near misses: the first two have the prefix and the ending but not two numbers between them,
    // the others lack the prefix. All must survive.
    const std::vector<std::string> others = {
        ".zandel-unfinished-notes.tmp", ".zandel-unfinished-12-x.tmp", "x.tmp", "set.html.tmp"};
    WriteBytes(source + "/" + killed, "half a page");
    WriteBytes(source + "/" + running, "half a page");
    for (const std::string& other : others)
        WriteBytes(source + "/" + other, "kept");

    // A create that fails might not get as far as the removal, so the test stops here in that
    // case.
    ASSERT_EQ(RunCli({source}, "").exitStatus, 0);
    EXPECT_FALSE(PathExists(source + "/" + killed));
    EXPECT_TRUE(PathExists(source + "/" + running));
    for (const std::string& other : others)
        EXPECT_EQ(ReadBytes(source + "/" + other), "kept") << other;
}

// Empty input holds no line at all. The program must not go on as if no password had been asked
// for, since the outputs would then lack the protection the caller wanted.
TEST_F(ZandelCliTest, PasswordStdinWithoutALineIsAFailure) {
    const CliRun run = RunCli({source, "--password-stdin"}, "");
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_EQ(run.out, "");
    // Only the presence of a message is checked; its wording is left open.
    EXPECT_FALSE(run.err.empty());
    EXPECT_FALSE(PathExists(source + "/e_set.sqa"));
}

// A whole create on a folder as an author leaves it (ANSI with CR LF and a byte order
// mark, an answer-first UTF-8 file, a scrambled file, a leftover line, a folder and a text
// file among them), named so that its name needs escaping in markup. The expected tree was
// rendered from the layout tables apart from this code, but for the card texts with markup,
// which stand as the card sanitiser makes them. The second create lists the merged
// file of the first, skips it and writes the same bytes again.
// The browser page of that folder: the kept page with this quiz's title, count and cards.
const char kTreeCardLines[] =
    "strq[0]=\"caf\xC3\xA9\";\n"
    "stra[0]=\"coffee\";\n"
    "strq[1]=\"l'\xC3\xA9t\xC3\xA9\";\n"
    "stra[1]=\"the summer\";\n"
    "strq[2]=\"<b>gras<\\/b>\";\n"
    "stra[2]=\"bold\";\n"
    "strq[3]=\"\";\n"
    "stra[3]=\"empty question\";\n"
    "strq[4]=\"a &amp; b\";\n"
    "stra[4]=\"x &lt; y\";\n"
    "strq[5]=\"cat\";\n"
    "stra[5]=\"\xE3\x81\xAD\xE3\x81\x93\";\n"
    "strq[6]=\"back\\\\slash\";\n"
    "stra[6]=\"\\\"quoted\\\"\";\n"
    "strq[7]=\"&lt;/script&gt;\";\n"
    "stra[7]=\"trailing\\\\\";\n"
    "strq[8]=\"sep\";\n"
    "stra[8]=\"one\\u2028two\";\n"
    "strq[9]=\"dog\";\n"
    "stra[9]=\"\xE3\x81\x84\xE3\x81\xAC\";\n"
    "strq[10]=\"last question\";\n"
    "stra[10]=\"last answer\";\n";

// Needs no fixture, as it copies its own sources from the test data. The paths in the expected
// tree are relative, so one list serves for both the created folder and the expected one.
TEST(ZandelCliTreeTest, WritesEveryOutputOfARealFolderByteForByte) {
    const std::string data = TestDataPath("create");
    const std::string expectedRoot = data + "/expected";
    ScratchFolder scratch;
    // The name is split after \x9C because the "b" that follows is a hex digit and would join the
    // escape; the names below are split for the same reason.
    const std::string source = scratch /
                               "Q&A \xC3\x9C"
                               "bung";
    std::filesystem::copy(data + "/sources", source, std::filesystem::copy_options::recursive);
    const std::string mergedName =
        "e_Q&A \xC3\x9C"
        "bung.sqa";
    // Listed before the first create, so it holds the sources alone. The expected outputs are
    // added to it, which means that a lost source fails the test just as an extra output does.
    std::vector<std::string> expectedFiles = FilesBelow(source);
    const std::vector<std::string> outputs = FilesBelow(expectedRoot);
    // Guards the loop over the outputs below: with an empty or partial expected tree it would
    // compare too little and still pass.
    ASSERT_EQ(outputs.size(), 18u);  // 12 card pages for 11 cards, 6 other files of the book
    const std::string pageName =
        "Q&A \xC3\x9C"
        "bung.html";
    expectedFiles.insert(expectedFiles.end(), outputs.begin(), outputs.end());
    expectedFiles.push_back(mergedName);
    expectedFiles.push_back(pageName);
    expectedFiles.push_back(
        "Q&A \xC3\x9C"
        "bung.epub");
    // Vectors are compared element by element, so the combined list has to be in the sorted order
    // in which FilesBelow gives the paths.
    std::sort(expectedFiles.begin(), expectedFiles.end());
    const std::string plainMerged = ReadBytes(data + "/merged_text_unscrambled");
    // The offset just past the first line feed: a header "QA* up" with its line feed would give 7.
    const std::size_t headerEnd = plainMerged.find('\n') + 1;

    // Both rounds are held to the same list and the same bytes; a merged file read as a source in
    // the second round would double the cards.
    for (int create = 1; create <= 2; ++create) {
        SCOPED_TRACE("create " + std::to_string(create));
        const CliRun run = RunCli({"--password-stdin", source}, "geheim \xC3\xA4\n");
        ASSERT_EQ(run.exitStatus, 0) << run.err;
        EXPECT_EQ(run.out, "Created.\n");
        EXPECT_EQ(FilesBelow(source), expectedFiles);
        for (const std::string& file : outputs)
            EXPECT_EQ(ReadBytes(source + "/" + file), ReadBytes(expectedRoot + "/" + file)) << file;
        // The ampersand of the folder's name is escaped in the page's title, though not in the
        // file name. The count 11 has to match the card lines, which are numbered 0 to 10.
        EXPECT_EQ(ReadBytes(source + "/" + pageName), BrowserPageWith("Q&amp;A \xC3\x9C"
                                                                      "bung",
                                                                      11, kTreeCardLines));

        // Not const, because it is unscrambled in place further down.
        std::string merged = ReadBytes(source + "/" + mergedName);
        // Scrambling keeps the length. ASSERT ends the test on a difference, before the parts are
        // cut out and compared.
        ASSERT_EQ(merged.size(), plainMerged.size());
        EXPECT_EQ(merged.substr(0, headerEnd), plainMerged.substr(0, headerEnd));
        // Shows that the text after the header really is scrambled on disk; the header itself
        // stays readable.
        EXPECT_NE(merged.substr(headerEnd), plainMerged.substr(headerEnd));
        // Takes the whole text including the header, which comes through unchanged, as the
        // comparison with the plain text shows.
        UnscrambleText(merged.data(), merged.size());
        EXPECT_EQ(merged, plainMerged);
    }
}

}  // namespace
