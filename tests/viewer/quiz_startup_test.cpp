/*
 * Checks what the viewer opens when it starts: the first argument if there is one, otherwise a
 * quiz file found in the program folder. A test puts files in scratch folders, fills in `startup`
 * and the password to be typed, runs the start-up, then looks at the loaded quiz, the dialog
 * counters and the text on standard error. When a quiz cannot be read, the quiz must stay empty
 * and one line must give the reason. Some tests change state of the whole process (current
 * directory, environment, code page, alarm), so the order of their steps matters.
 */
#include "viewer/quiz_startup.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/card_store.h"
#include "core/quiz_limits.h"
#include "core/quiz_loader.h"
#include "platform/code_page.h"
#include "tests/viewer/gate_fixture.h"

namespace {

const std::string kData = SQA_VIEWER_TEST_DATA;

// The first bytes of an e-book, a ZIP archive; its second "line" would be taken for a
// password line and asked for.
constexpr char kBookStart[] =
    "PK\x03\x04\x14\0\0\0\0\0mimetypeapplication/epub+zip\nPK\x01\x02\nx\n";

// Builds the smallest quiz with a card: a title line, a blank line, then one question and one
// answer. A successful load of it therefore gives a card count of 1.
std::string QuizWithTitle(const std::string& title) {
    return "QA  " + title + "\n\nq\na\n";
}

// GoogleTest builds a new object for each test, so the folders, the counters and the quiz start
// afresh; only process-wide state carries over.
class StartupTest : public GateFixture {
  protected:
    // Runs the start-up and returns what it printed on standard error.
    std::string LoadAndCaptureErrors() {
        ::testing::internal::CaptureStderr();
        // Kept in a member because the function returns the error text. A test that calls
        // LoadStartupQuiz directly leaves `opening` as it was.
        opening = LoadStartupQuiz(startup, *quiz);
        return ::testing::internal::GetCapturedStderr();
    }
    QuizOpening opening;  // what the last start-up opened
};

TEST_F(StartupTest, FirstArgumentIsLoadedAndTheRestIgnored) {
    WriteBytes(programFolder / "a.sqa", QuizWithTitle("From the program folder"));
    // The second file is password-protected, so reading it as well would show up as a prompt.
    startup.arguments = {kData + "/open.sqa", kData + "/protected.sqa"};
    EXPECT_EQ(LoadAndCaptureErrors(), "");
    EXPECT_STREQ(quiz->title, "Open quiz");
    EXPECT_EQ(quiz->cards.count, 2);
    EXPECT_EQ(prompts, 0);
}

TEST_F(StartupTest, WithoutArgumentTheProgramFolderIsSearchedNotTheCurrentDirectory) {
    WriteBytes(programFolder / "b.sqa", QuizWithTitle("b"));
    // The upper-case extension must match too. In byte order the names run 0.sqa.bak, 0.txt,
    // A.SQA, b.sqa, so a search that let either of the first two through would not settle on
    // A.SQA.
    WriteBytes(programFolder / "A.SQA", QuizWithTitle("A"));
    WriteBytes(programFolder / "0.txt", QuizWithTitle("not a quiz file"));
    WriteBytes(programFolder / "0.sqa.bak", QuizWithTitle("not a quiz file either"));
    ScratchFolder current;
    WriteBytes(current / "0.sqa", QuizWithTitle("current directory"));
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(current.path());

    std::string found;
    EXPECT_TRUE(FindQuizFile(startup.programFolder, found));
    EXPECT_EQ(found, programFolder / "A.SQA");
    LoadStartupQuiz(startup, *quiz);
    // Goes back before the checks and before `current` goes out of scope, so that later tests do
    // not run inside a scratch folder.
    std::filesystem::current_path(previous);
    EXPECT_STREQ(quiz->title, "A");
    EXPECT_EQ(quiz->cards.count, 1);
}

TEST_F(StartupTest, NoQuizAnywhereStartsEmptyWithoutAWord) {
    WriteBytes(programFolder / "notes.txt", "x");
    // A recognisable value, to show that a failed search leaves the output string alone.
    std::string found = "unchanged";
    EXPECT_FALSE(FindQuizFile(startup.programFolder, found));
    EXPECT_EQ(found, "unchanged");
    EXPECT_EQ(LoadAndCaptureErrors(), "");
    EXPECT_EQ(quiz->cards.count, 0);
    EXPECT_STREQ(quiz->title, "");
    // The window then says so, naming the folder searched.
    EXPECT_EQ(opening.kind, QuizOpening::Kind::kNothingToOpen);
    EXPECT_EQ(opening.path, startup.programFolder);
}

TEST_F(StartupTest, ProgramFolderIsTheFolderOfTheRunningProgram) {
    EXPECT_EQ(ProgramFolder(), std::filesystem::canonical("/proc/self/exe").parent_path().string());
}

// With `byArgument` false the argument list stays empty, and the start-up has to come upon `file`
// by its own search.
struct UnreadableCase {
    const char* name;
    std::string file;    // below the program folder
    std::string reason;  // part of the message
    bool byArgument;
};

TEST_F(StartupTest, UnreadableQuizStartsEmptyAndSaysWhy) {
    std::filesystem::create_directory(programFolder / "folder.sqa");
    std::filesystem::create_directory(programFolder / "other");
    // The quiz text alone is 17 bytes, so the file is 17 bytes over the limit. The expected
    // message spells its number out and must be changed along with the limit.
    WriteBytes(programFolder / "other/big.sqa",
               QuizWithTitle("too big") + std::string(kMaxQuizFileBytes, 'x'));
    // The explicit length keeps the zero bytes inside the array, where a plain C string would end
    // at the first one; the 1 taken off is the literal's own terminator.
    WriteBytes(programFolder / "other/book.epub", std::string(kBookStart, sizeof kBookStart - 1));
    const UnreadableCase cases[] = {
        {"missing", "missing.sqa", "No such file or directory", true},
        {"a directory given", "other", "Is a directory", true},
        {"a directory found", "folder.sqa", "Is a directory", false},
        {"below a regular file", "other/big.sqa/x.sqa", "Not a directory", true},
        {"over the size limit", "other/big.sqa", "larger than 1536254 bytes", true},
        {"an e-book given by mistake", "other/book.epub",
         "a ZIP archive, such as an e-book, not a quiz file: Mirvo opens .sqa files", true},
    };
    for (const UnreadableCase& c : cases) {
        SCOPED_TRACE(c.name);
        quiz->title[0] = '\0';
        const std::string path = programFolder / c.file;
        startup.arguments =
            c.byArgument ? std::vector<std::string>{path} : std::vector<std::string>{};
        const std::string errors = LoadAndCaptureErrors();
        EXPECT_NE(errors.find("\"" + path + "\""), std::string::npos) << errors;
        EXPECT_NE(errors.find(c.reason), std::string::npos) << errors;
        // The first newline must also be the last character. An empty text would pass this line,
        // since both sides would then be npos, but the two checks above would already have failed.
        EXPECT_EQ(errors.find('\n'), errors.size() - 1) << "one line: " << errors;
        EXPECT_EQ(quiz->cards.count, 0);
        EXPECT_STREQ(quiz->title, "");
        // The window's box gives the same sentence.
        EXPECT_EQ(opening.kind, QuizOpening::Kind::kNotLoaded);
        EXPECT_EQ(opening.path, path);
        EXPECT_EQ("Mirvo: " + NotLoadedSentence(opening) + "\n", errors);
    }
    EXPECT_EQ(prompts, 0);
}

// Opening a named pipe for reading waits for a writer, before any window is up; a device
// may never end. Neither is opened: each is unreadable, as a directory is.
TEST_F(StartupTest, AnythingButARegularFileIsUnreadableWithoutWaiting) {
    const std::string pipeFolder = programFolder / "pipes";
    std::filesystem::create_directory(pipeFolder);
    ASSERT_EQ(::mkfifo((pipeFolder + "/0 first.sqa").c_str(), 0600), 0);
    // A readable quiz that sorts after the pipe: the search must report the first match as
    // unreadable and not move on to this one.
    WriteBytes(pipeFolder + "/1 second.sqa", QuizWithTitle("second"));
    const struct {
        const char* name;
        std::string path;
        bool byArgument;
        const char* reason;
    } cases[] = {
        {"a named pipe given", pipeFolder + "/0 first.sqa", true,
         "a named pipe, not a regular file"},
        {"a named pipe found first", pipeFolder + "/0 first.sqa", false,
         "a named pipe, not a regular file"},
        {"a device given", "/dev/zero", true, "not a regular file"},
    };
    // The row without an argument searches this folder, where the pipe sorts first.
    startup.programFolder = pipeFolder;
    // Should the start-up wait after all, the test ends here rather than hanging.
    ::alarm(20);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        startup.arguments =
            c.byArgument ? std::vector<std::string>{c.path} : std::vector<std::string>{};
        const std::string errors = LoadAndCaptureErrors();
        EXPECT_EQ(errors, "Mirvo: quiz file \"" + c.path + "\" not loaded: " + c.reason + "\n");
        EXPECT_EQ(quiz->cards.count, 0);
        EXPECT_STREQ(quiz->title, "");
    }
    ::alarm(0);
}

// The quiz file found in the program folder, which may have come in a stranger's archive,
// is read only when it lies in that folder at the end of every link; a file that the user
// names is the user's own choice.
TEST_F(StartupTest, ALinkFoundInTheProgramFolderIsFollowedOnlyInsideIt) {
    ScratchFolder outside;
    WriteBytes(outside / "id_rsa", QuizWithTitle("outside"));
    WriteBytes(programFolder / "inside.txt", QuizWithTitle("inside"));
    // A relative target is resolved from the folder that holds the link, so `hop` works whatever
    // the current directory is.
    ASSERT_EQ(::symlink("inside.txt", (programFolder / "hop").c_str()), 0);
    const char* const kOutside =
        "a link to a file outside the program folder, which is not followed";
    // What counts is where the chain of links ends, not the way there: the target that climbs to
    // the parent and comes back by the folder's name still loads.
    const struct {
        const char* name;
        std::string target;  // of the link a.sqa
        bool byArgument;
        const char* title;   // empty: nothing loaded, and the reason told
        const char* reason;  // why nothing was loaded
    } rows[] = {
        {"a link found, to a file inside", "inside.txt", false, "inside", ""},
        {"a link found, to a link inside", "hop", false, "inside", ""},
        {"a link found, to a file outside", outside / "id_rsa", false, "", kOutside},
        {"a link found, out and back in",
         "../" + std::filesystem::path(programFolder.path()).filename().string() + "/inside.txt",
         false, "inside", ""},
        {"a link given, to a file outside", outside / "id_rsa", true, "outside", ""},
        // Nothing at its end, neither inside nor out: the reason is the open's own.
        {"a link found, to a file that is not there", "missing.sqa", false, "",
         "No such file or directory"},
    };
    const std::string link = programFolder / "a.sqa";
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_EQ(::symlink(row.target.c_str(), link.c_str()), 0);
        // Rows that load a quiz alternate with rows that must not, so title and count are both
        // emptied lest an earlier row's quiz satisfy or spoil the checks.
        quiz->title[0] = '\0';
        quiz->cards.count = 0;
        startup.arguments =
            row.byArgument ? std::vector<std::string>{link} : std::vector<std::string>{};
        const std::string errors = LoadAndCaptureErrors();
        EXPECT_STREQ(quiz->title, row.title);
        if (*row.title == '\0') {
            EXPECT_EQ(errors, "Mirvo: quiz file \"" + link + "\" not loaded: " + row.reason + "\n");
            EXPECT_EQ(quiz->cards.count, 0);
        } else {
            EXPECT_EQ(errors, "");
            EXPECT_EQ(quiz->cards.count, 1);
        }
        // Removes the link and not its target. symlink() fails on a name that exists, so the next
        // row needs the name free.
        ASSERT_EQ(::unlink(link.c_str()), 0);
    }
}

// A code page this system does not know would empty every non-ASCII text: the locale's
// code page takes its place, and one line says so.
TEST_F(StartupTest, AnUnknownCodePageGivesWayToTheLocales) {
    // Copied into strings because setenv may invalidate the pointer from getenv. An empty string
    // stands for "was not set", so a variable that was set but empty ends up unset.
    const std::string savedLocale = std::getenv("LC_ALL") ? std::getenv("LC_ALL") : "";
    const std::string savedSetting = std::getenv("SQA_CODEPAGE") ? std::getenv("SQA_CODEPAGE") : "";
    ::setenv("SQA_CODEPAGE", "no-such-page", 1);
    ::setenv("LC_ALL", "ru_RU.UTF-8", 1);
    platform::SetAnsiCodePage("no-such-page");
    // The bytes are CP1251 text: EF F0 E8 are U+043F U+0440 U+0438, which the title must hold as
    // UTF-8 D0 BF D1 80 D0 B8; E4 E0 likewise become D0 B4 D0 B0 in the question.
    WriteBytes(programFolder / "cyrillic.sqa", "QA  \xEF\xF0\xE8\n\n\xE4\xE0\nyes\n");
    startup.arguments = {programFolder / "cyrillic.sqa"};

    const std::string errors = LoadAndCaptureErrors();
    // Read before the code page is set to 1252 below. The environment is also put back ahead of
    // the checks, because the ASSERT among them can leave the test early.
    const std::string codePage = platform::AnsiCodePage();
    savedLocale.empty() ? ::unsetenv("LC_ALL") : ::setenv("LC_ALL", savedLocale.c_str(), 1);
    savedSetting.empty() ? ::unsetenv("SQA_CODEPAGE")
                         : ::setenv("SQA_CODEPAGE", savedSetting.c_str(), 1);
    platform::SetAnsiCodePage("1252");

    EXPECT_EQ(errors,
              "Mirvo: SQA_CODEPAGE is set to \"no-such-page\", a code page that this system does "
              "not know; the locale's code page CP1251 is used.\n");
    EXPECT_EQ(codePage, "CP1251");
    EXPECT_STREQ(quiz->title, "\xD0\xBF\xD1\x80\xD0\xB8");
    ASSERT_EQ(quiz->cards.count, 1);
    EXPECT_STREQ(quiz->cards.questions[0], "\xD0\xB4\xD0\xB0");
}

TEST_F(StartupTest, ControlCharactersOfAFileNameDoNotReachTheTerminal) {
    // ESC ]0; up to BEL is the terminal sequence that sets a window title. The file does not
    // exist, so its name has to appear in the error line.
    startup.arguments = {programFolder / "evil\x1B]0;title\x07.sqa"};
    const std::string errors = LoadAndCaptureErrors();
    EXPECT_EQ(errors.find('\x1B'), std::string::npos);
    // Each control character turns into one question mark, and the printable text around it stays.
    EXPECT_NE(errors.find("evil?]0;title?.sqa"), std::string::npos) << errors;
}

TEST_F(StartupTest, RefusedPasswordLeavesNoCardsButTheTitle) {
    startup.arguments = {kData + "/protected.sqa"};
    // Differs from the right password only in case, which is enough for a refusal. That is told by
    // the notice and not on standard error.
    typed = u"SECRET";
    EXPECT_EQ(LoadAndCaptureErrors(), "");
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(quiz->cards.count, 0);
    EXPECT_STREQ(quiz->title, "Locked quiz");
    EXPECT_FALSE(std::filesystem::exists(RememberedPath()));
}

TEST_F(StartupTest, AcceptedPasswordLoadsTheCardsAndIsRemembered) {
    startup.arguments = {kData + "/protected.sqa"};
    typed = u"secret";
    LoadStartupQuiz(startup, *quiz);
    EXPECT_EQ(quiz->cards.count, 2);
    EXPECT_STREQ(quiz->cards.questions[1], "q2");
    EXPECT_TRUE(std::filesystem::exists(RememberedPath()));

    // From here a prompt would get the empty answer of a cancelled dialog. With the count reset as
    // well, two cards can only come from the remembered password, and the prompt count stays at 1.
    typed.clear();
    quiz->cards.count = 0;
    LoadStartupQuiz(startup, *quiz);
    EXPECT_EQ(prompts, 1);
    EXPECT_EQ(quiz->cards.count, 2);
}

TEST_F(StartupTest, LegacyCodePagePasswordLineAndTitle) {
    platform::SetAnsiCodePage("1252");
    startup.arguments = {kData + "/protected_cp1252.sqa"};
    // The typed text is UTF-16, while the file is in code page 1252, where U+00E9 is the single
    // byte E9. The two must still match, and the title must come out as UTF-8, with C3 A9 for that
    // letter.
    typed = u"caf\u00E9";
    LoadStartupQuiz(startup, *quiz);
    EXPECT_EQ(notices, 0);
    EXPECT_EQ(quiz->cards.count, 1);
    EXPECT_STREQ(quiz->title, "Caf\xC3\xA9");
}

TEST_F(StartupTest, QuizWithoutPasswordNeverTouchesTheRememberedFile) {
    // The quiz is not cleared between the two loads, so the second must itself replace the two
    // cards and the title of open.sqa.
    for (const char* name : {"open.sqa", "title_only.sqa"}) {
        startup.arguments = {kData + "/" + name};
        LoadStartupQuiz(startup, *quiz);
    }
    EXPECT_EQ(prompts, 0);
    EXPECT_STREQ(quiz->title, "Only a title");
    EXPECT_EQ(quiz->cards.count, 0);
    EXPECT_FALSE(std::filesystem::exists(RememberedPath()));
}

}  // namespace
