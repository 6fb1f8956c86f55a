#include "quiz_startup.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "card_store.h"
#include "code_page.h"
#include "gate_fixture.h"
#include "quiz_limits.h"
#include "quiz_loader.h"

namespace {

const std::string kData = SQA_VIEWER_TEST_DATA;

std::string QuizWithTitle(const std::string& title) {
    return "QA  " + title + "\n\nq\na\n";
}

class StartupTest : public GateFixture {
  protected:
    void SetUp() override {
        GateFixture::SetUp();
        g_cardStore.count = 0;
        g_quizTitle[0] = '\0';
        SetStartupArguments({});
    }
    void TearDown() override {
        SetStartupArguments({});
        g_cardStore.count = 0;
        g_quizTitle[0] = '\0';
        GateFixture::TearDown();
    }
    // Runs the start-up and returns what it printed on standard error.
    std::string LoadAndCaptureErrors() {
        ::testing::internal::CaptureStderr();
        LoadStartupQuiz();
        return ::testing::internal::GetCapturedStderr();
    }
};

TEST_F(StartupTest, FirstArgumentIsLoadedAndTheRestIgnored) {
    WriteBytes(programFolder / "a.sqa", QuizWithTitle("From the program folder"));
    SetStartupArguments({kData + "/open.sqa", kData + "/protected.sqa"});
    EXPECT_EQ(LoadAndCaptureErrors(), "");
    EXPECT_STREQ(g_quizTitle, "Open quiz");
    EXPECT_EQ(g_cardStore.count, 2);
    EXPECT_EQ(prompts, 0);
}

TEST_F(StartupTest, WithoutArgumentTheProgramFolderIsSearchedNotTheCurrentDirectory) {
    WriteBytes(programFolder / "b.sqa", QuizWithTitle("b"));
    WriteBytes(programFolder / "A.SQA", QuizWithTitle("A"));
    WriteBytes(programFolder / "0.txt", QuizWithTitle("not a quiz file"));
    WriteBytes(programFolder / "0.sqa.bak", QuizWithTitle("not a quiz file either"));
    ScratchFolder current;
    WriteBytes(current / "0.sqa", QuizWithTitle("current directory"));
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(current.path());

    std::string found;
    EXPECT_TRUE(FindQuizFile(found));
    EXPECT_EQ(found, programFolder / "A.SQA");
    LoadStartupQuiz();
    std::filesystem::current_path(previous);
    EXPECT_STREQ(g_quizTitle, "A");
    EXPECT_EQ(g_cardStore.count, 1);
}

TEST_F(StartupTest, NoQuizAnywhereStartsEmptyWithoutAWord) {
    WriteBytes(programFolder / "notes.txt", "x");
    std::string found = "unchanged";
    EXPECT_FALSE(FindQuizFile(found));
    EXPECT_EQ(found, "unchanged");
    EXPECT_EQ(LoadAndCaptureErrors(), "");
    EXPECT_EQ(g_cardStore.count, 0);
    EXPECT_STREQ(g_quizTitle, "");
}

TEST_F(StartupTest, ProgramFolderIsTheFolderOfTheRunningProgram) {
    SetProgramFolderForTesting("");
    EXPECT_EQ(ProgramFolder(), std::filesystem::canonical("/proc/self/exe").parent_path().string());
}

struct UnreadableCase {
    const char* name;
    std::string file;    // below the program folder
    std::string reason;  // part of the message
    bool byArgument;
};

TEST_F(StartupTest, UnreadableQuizStartsEmptyAndSaysWhy) {
    std::filesystem::create_directory(programFolder / "folder.sqa");
    std::filesystem::create_directory(programFolder / "other");
    WriteBytes(programFolder / "other/big.sqa",
               QuizWithTitle("too big") + std::string(kMaxQuizFileBytes, 'x'));
    const UnreadableCase cases[] = {
        {"missing", "missing.sqa", "No such file or directory", true},
        {"a directory given", "other", "Is a directory", true},
        {"a directory found", "folder.sqa", "Is a directory", false},
        {"below a regular file", "other/big.sqa/x.sqa", "Not a directory", true},
        {"over the size limit", "other/big.sqa", "larger than 1536254 bytes", true},
    };
    for (const UnreadableCase& c : cases) {
        SCOPED_TRACE(c.name);
        g_quizTitle[0] = '\0';
        const std::string path = programFolder / c.file;
        SetStartupArguments(c.byArgument ? std::vector<std::string>{path}
                                         : std::vector<std::string>{});
        const std::string errors = LoadAndCaptureErrors();
        EXPECT_NE(errors.find("\"" + path + "\""), std::string::npos) << errors;
        EXPECT_NE(errors.find(c.reason), std::string::npos) << errors;
        EXPECT_EQ(errors.find('\n'), errors.size() - 1) << "one line: " << errors;
        EXPECT_EQ(g_cardStore.count, 0);
        EXPECT_STREQ(g_quizTitle, "");
    }
}

TEST_F(StartupTest, ControlCharactersOfAFileNameDoNotReachTheTerminal) {
    SetStartupArguments({programFolder / "evil\x1B]0;title\x07.sqa"});
    const std::string errors = LoadAndCaptureErrors();
    EXPECT_EQ(errors.find('\x1B'), std::string::npos);
    EXPECT_NE(errors.find("evil?]0;title?.sqa"), std::string::npos) << errors;
}

TEST_F(StartupTest, RefusedPasswordLeavesNoCardsButTheTitle) {
    SetStartupArguments({kData + "/protected.sqa"});
    typed = u"SECRET";
    EXPECT_EQ(LoadAndCaptureErrors(), "");
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(g_cardStore.count, 0);
    EXPECT_STREQ(g_quizTitle, "Locked quiz");
    EXPECT_FALSE(std::filesystem::exists(RememberedPath()));
}

TEST_F(StartupTest, AcceptedPasswordLoadsTheCardsAndIsRemembered) {
    SetStartupArguments({kData + "/protected.sqa"});
    typed = u"secret";
    LoadStartupQuiz();
    EXPECT_EQ(g_cardStore.count, 2);
    EXPECT_STREQ(g_cardStore.questions[1], "q2");
    EXPECT_TRUE(std::filesystem::exists(RememberedPath()));

    typed.clear();
    g_cardStore.count = 0;
    LoadStartupQuiz();
    EXPECT_EQ(prompts, 1);
    EXPECT_EQ(g_cardStore.count, 2);
}

TEST_F(StartupTest, LegacyCodePagePasswordLineAndTitle) {
    platform::SetAnsiCodePage("1252");
    SetStartupArguments({kData + "/protected_cp1252.sqa"});
    typed = u"caf\u00E9";
    LoadStartupQuiz();
    EXPECT_EQ(notices, 0);
    EXPECT_EQ(g_cardStore.count, 1);
    EXPECT_STREQ(g_quizTitle, "Caf\xC3\xA9");
}

TEST_F(StartupTest, QuizWithoutPasswordNeverTouchesTheRememberedFile) {
    for (const char* name : {"open.sqa", "title_only.sqa"}) {
        SetStartupArguments({kData + "/" + name});
        LoadStartupQuiz();
    }
    EXPECT_EQ(prompts, 0);
    EXPECT_STREQ(g_quizTitle, "Only a title");
    EXPECT_EQ(g_cardStore.count, 0);
    EXPECT_FALSE(std::filesystem::exists(RememberedPath()));
}

}  // namespace
