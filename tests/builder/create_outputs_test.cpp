// What a create run by zandel-cli leaves on the disk when it runs again over its own
// outputs: their permissions, the tree, and creates that fail or are killed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tests/builder/builder_test_support.h"
#include "tests/builder/cli_runner.h"

namespace {

namespace fs = std::filesystem;

std::map<std::string, std::string> FilesIn(const std::string& root) {
    std::map<std::string, std::string> files;
    for (const std::string& file : FilesBelow(root))
        files[file] = ReadBytes(root + "/" + file);
    return files;
}

// Every file of the tree and the three files beside it, as a create leaves them.
struct Outputs {
    std::map<std::string, std::string> tree;
    std::map<std::string, std::string> files;  // "" for a file that is not there
};

Outputs OutputsIn(const std::string& source) {
    Outputs outputs;
    if (PathExists(source + "/epub"))
        outputs.tree = FilesIn(source + "/epub");
    for (const char* name : {"e_set.sqa", "set.html", "set.epub"}) {
        const std::string path = source + "/" + name;
        outputs.files[name] = fs::is_regular_file(path) ? ReadBytes(path) : "";
    }
    return outputs;
}

std::vector<std::string> QuizLines(int cards, const std::string& mark) {
    std::vector<std::string> lines;
    for (int card = 1; card <= cards; ++card) {
        lines.push_back("question " + std::to_string(card) + " " + mark);
        lines.push_back("answer " + std::to_string(card) + " " + mark);
    }
    return lines;
}

// Starts zandel-cli on `source` with a fixed book time, so that two creates of the same
// cards write the same bytes.
pid_t StartCreate(const std::string& source) {
    const pid_t child = fork();
    if (child == 0) {
        const int nothing = open("/dev/null", O_RDWR);
        dup2(nothing, 0);
        dup2(nothing, 1);
        dup2(nothing, 2);
        setenv("SOURCE_DATE_EPOCH", "1700000000", 1);
        execl(ZANDEL_CLI_PATH, ZANDEL_CLI_PATH, source.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    return child;
}

int WaitFor(pid_t child) {
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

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

    void WriteCards(int cards, const std::string& mark = "") {
        WriteBytes(source + "/a.sqa", QuizText("QAU a", "", QuizLines(cards, mark)));
    }

    // The outputs of a create of these cards in a folder of their own; `took`, when given,
    // gets how long the create ran, without the reading back of its outputs.
    Outputs ReferenceOutputs(int cards, const std::string& mark,
                             std::chrono::steady_clock::duration* took = nullptr) {
        const std::string reference = folder / ("reference-" + mark);
        MakeFolders(reference + "/set");
        WriteBytes(reference + "/set/a.sqa", QuizText("QAU a", "", QuizLines(cards, mark)));
        const auto started = std::chrono::steady_clock::now();
        EXPECT_EQ(WaitFor(StartCreate(reference + "/set")), 0);
        if (took != nullptr)
            *took = std::chrono::steady_clock::now() - started;
        return OutputsIn(reference + "/set");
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

// A create from fewer cards than the one before leaves no page of the earlier one; a
// note that the author put into the tree stays.
TEST_F(CreateOutputsTest, TheTreeHoldsThisCreatesPagesAndTheAuthorsNote) {
    WriteCards(25, "many");
    ASSERT_EQ(WaitFor(StartCreate(source)), 0);
    WriteBytes(source + "/epub/OEBPS/notes.txt", "my notes");
    WriteCards(5, "few");
    ASSERT_EQ(WaitFor(StartCreate(source)), 0);

    Outputs expected = ReferenceOutputs(5, "few");
    expected.tree["OEBPS/notes.txt"] = "my notes";
    const Outputs outputs = OutputsIn(source);
    EXPECT_EQ(outputs.tree, expected.tree);
    EXPECT_EQ(outputs.files, expected.files);
}

// A create that fails, on a full disk or at a place taken by a folder, leaves every
// output of the create before it as it was, and nothing of its own.
TEST_F(CreateOutputsTest, AFailingCreateLeavesTheEarlierOutputsWhole) {
    const struct {
        const char* name;
        rlim_t fileSizeLimit;
        const char* folderInTheWay;
        const char* message;
    } rows[] = {
        {"full disk", 50000, nullptr, "File too large."},
        {"merged quiz's name taken by a folder", RLIM_INFINITY, "e_set.sqa", "Is a directory."},
        {"book's name taken by a folder", RLIM_INFINITY, "set.epub", "Is a directory."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        fs::remove_all(source);
        MakeFolders(source);
        WriteCards(12, "earlier");
        ASSERT_EQ(RunCli({source}, "").exitStatus, 0);
        WriteBytes(source + "/epub/notes.txt", "my notes");
        if (row.folderInTheWay != nullptr) {
            fs::remove(source + "/" + row.folderInTheWay);
            MakeFolders(source + "/" + row.folderInTheWay + "/inside");
        }
        WriteCards(2000, "later");
        const std::vector<std::string> before = FilesBelow(source);
        const Outputs earlier = OutputsIn(source);

        const CliRun run = RunCli({source}, "", {"", nullptr, row.fileSizeLimit, {}});
        EXPECT_EQ(run.exitStatus, 2);
        EXPECT_NE(run.err.find(row.message), std::string::npos) << run.err;
        const Outputs after = OutputsIn(source);
        EXPECT_EQ(after.tree, earlier.tree);
        EXPECT_EQ(after.files, earlier.files);
        EXPECT_EQ(FilesBelow(source), before);
    }
}

// SIGKILL at random moments of creates at the card limit, each from other cards than the
// one before: every output, the tree included, is always the earlier one or the new one,
// whole, and the tree holds no page of the larger create. The next create clears what a
// killed one left.
TEST_F(CreateOutputsTest, AKilledCreateLeavesEveryOutputOldOrNewAndWhole) {
    const int kLimit = 6001;
    // The moments to kill at fall within a create's own time, not with the reading back of
    // its thousands of pages, which takes longer than the create in the sanitizers' build:
    // a kill after the create's end tests nothing, and twelve of them fail the test.
    std::chrono::steady_clock::duration createTime{};
    const Outputs full = ReferenceOutputs(kLimit, "full", &createTime);
    const Outputs fewer = ReferenceOutputs(kLimit / 2, "fewer");

    WriteCards(kLimit / 2, "fewer");
    ASSERT_EQ(WaitFor(StartCreate(source)), 0);
    const unsigned seed = std::random_device()();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<long long> moment(
        0, std::chrono::duration_cast<std::chrono::microseconds>(createTime).count());
    int killed = 0;
    for (int round = 0; round < 12; ++round) {
        const bool toFull = round % 2 == 0;
        WriteCards(toFull ? kLimit : kLimit / 2, toFull ? "full" : "fewer");
        const pid_t create = StartCreate(source);
        std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
        kill(create, SIGKILL);
        if (WaitFor(create) == -1)
            ++killed;

        const Outputs outputs = OutputsIn(source);
        EXPECT_TRUE(outputs.tree == full.tree || outputs.tree == fewer.tree) << "round " << round;
        for (const auto& [name, bytes] : outputs.files) {
            EXPECT_TRUE(bytes == full.files.at(name) || bytes == fewer.files.at(name))
                << "round " << round << ": " << name;
        }
    }
    EXPECT_GT(killed, 0);

    WriteCards(kLimit, "full");
    ASSERT_EQ(WaitFor(StartCreate(source)), 0);
    const Outputs outputs = OutputsIn(source);
    EXPECT_EQ(outputs.tree, full.tree);
    EXPECT_EQ(outputs.files, full.files);
    for (const auto& entry : fs::directory_iterator(source)) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(name == "a.sqa" || name == "epub" || full.files.contains(name)) << name;
    }
}

}  // namespace
