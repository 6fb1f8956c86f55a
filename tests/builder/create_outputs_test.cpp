// What a create run by zandel-cli leaves on the disk when it runs again over its own
// outputs: their permissions, the tree, and creates that fail or are killed.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "tests/builder/builder_test_support.h"
#include "tests/builder/cli_runner.h"

namespace {

mode_t ModeOf(const std::string& path) {
    struct stat status {};
    EXPECT_EQ(stat(path.c_str(), &status), 0) << path;
    return status.st_mode & 07777;
}

class CreateOutputsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        source = folder / "set";
        MakeFolders(source);
        WriteCards(12);
    }

    void WriteCards(int cards) {
        std::vector<std::string> lines;
        for (int card = 1; card <= cards; ++card) {
            lines.push_back("question " + std::to_string(card));
            lines.push_back("answer " + std::to_string(card));
        }
        WriteBytes(source + "/a.sqa", QuizText("QAU a", "", lines));
    }

    ScratchFolder folder;
    std::string source;
};

// A merged quiz and a book that the author made private stay private.
TEST_F(CreateOutputsTest, APrivateOutputStaysPrivate) {
    ASSERT_EQ(RunCli({source}, "").exitStatus, 0);
    for (const char* output : {"/e_set.sqa", "/set.epub"})
        ASSERT_EQ(chmod((source + output).c_str(), 0600), 0);
    const std::string earlierQuiz = ReadBytes(source + "/e_set.sqa");
    WriteCards(13);
    const CliRun run = RunCli({source}, "");
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_NE(ReadBytes(source + "/e_set.sqa"), earlierQuiz);
    EXPECT_EQ(ModeOf(source + "/e_set.sqa"), 0600u);
    EXPECT_EQ(ModeOf(source + "/set.epub"), 0600u);
}

}  // namespace
