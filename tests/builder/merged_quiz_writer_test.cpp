/*
 * Checks the single quiz file written from the cards in the global store: its bytes, its name, its
 * size limit and what a failed write leaves behind. The fixture fills the store with kCards before
 * each test, so a test that needs other cards clears or refills it first. Each test writes into a
 * scratch folder and looks at the result there, as raw bytes, with the scrambling undone, or
 * through the quiz loader.
 */
#include "builder/merged_quiz_writer.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <cstdio>
#include <string>
#include <vector>

#include "builder/create_command.h"
#include "core/card_store.h"
#include "core/quiz_loader.h"
#include "core/scrambler.h"
#include "tests/builder/builder_test_support.h"

namespace {

// Edge cases for a format of one text per line: an empty question must still take up its own line,
// and multi-byte text, quotes, a backslash and markup must come through unescaped.
const std::vector<Card> kCards = {
    {"chat", "cat"},
    {"", "empty question"},
    {"\xE6\x97\xA5\xE6\x9C\xAC", "Japan"},
    {"say \"hi\" \\", "</script>"},
};

class MergedQuizWriterTest : public ::testing::Test {
  protected:
    void SetUp() override { FillCardStore(kCards); }

    std::string MergedPath(const std::string& name) const {
        return folder / ("e_" + name + ".sqa");
    }

    // The file's text with the scrambling undone.
    std::string Unscrambled(const std::string& name) const {
        std::string bytes = ReadBytes(MergedPath(name));
        // Works in place on the whole file, header included; the expected texts count on the plain
        // header coming through unchanged.
        UnscrambleText(bytes.data(), bytes.size());
        return bytes;
    }

    ScratchFolder folder;
};

TEST_F(MergedQuizWriterTest, WritesTheHeaderPlainAndTheRestScrambled) {
    ASSERT_TRUE(WriteMergedQuiz(folder.path(), "set1", "").ok);
    const std::string expected =
        "QA* set1\n\nchat\ncat\n\nempty question\n\xE6\x97\xA5\xE6\x9C\xAC\nJapan\n"
        "say \"hi\" \\\n</script>\n";
    const std::string written = ReadBytes(MergedPath("set1"));
    ASSERT_EQ(written.size(), expected.size());
    EXPECT_EQ(written.substr(0, 9), "QA* set1\n");
    // Sizes and the first 9 bytes already agree, so a difference here can only lie in the part
    // after the header.
    EXPECT_NE(written, expected);
    EXPECT_EQ(Unscrambled("set1"), expected);
    EXPECT_EQ(MergedTextLength("set1", "", g_cardStore.count), expected.size());
}

TEST_F(MergedQuizWriterTest, TheViewerLoadsTheSameCardsInTheSameOrder) {
    ASSERT_TRUE(WriteMergedQuiz(folder.path(), "set1", "").ok);
    // Drops the cards from SetUp, so that those compared below can only have come out of the file.
    ClearCardStore();
    const LoadResult result =
        LoadQuizFile(std::fopen(MergedPath("set1").c_str(), "rb"), [](const char*) {
            // With an empty password line the loader has nothing to ask, so reaching this callback
            // at all fails the test.
            ADD_FAILURE() << "no password was set";
            return false;
        });
    ASSERT_EQ(result, LoadResult::kLoaded);
    EXPECT_STREQ(g_quizTitle, "set1");
    EXPECT_EQ(CardsInStore(), kCards);
}

struct PasswordCase {
    int passwordOn;
    const char* password;
    const char* expectedLine;
};

TEST_F(MergedQuizWriterTest, ThePasswordLineFollowsTheOption) {
    const PasswordCase cases[] = {
        {0, "secret", ""},
        {1, "secret", "secret"},
        {1, "", ""},
        {1, "p\xE4ss", "p\xE4ss"},  // the legacy code page's bytes, as given
    };
    for (const PasswordCase& row : cases) {
        // The option off gives the writer an empty password line.
        ASSERT_TRUE(
            WriteMergedQuiz(folder.path(), "pw", row.passwordOn == 1 ? row.password : "").ok);
        const std::string text = Unscrambled("pw");
        // For "QA* pw\nsecret\n" the first line break is at 6, so the password line starts at 7
        // and runs to the next break at 13, six bytes. An empty line gives length 0.
        const std::size_t lineStart = text.find('\n') + 1;
        EXPECT_EQ(text.substr(lineStart, text.find('\n', lineStart) - lineStart), row.expectedLine)
            << row.passwordOn << " " << row.password;
    }
}

TEST_F(MergedQuizWriterTest, AnEmptyNameGivesAnEmptyTitle) {
    ASSERT_TRUE(WriteMergedQuiz(folder.path(), "", "").ok);
    EXPECT_EQ(ReadBytes(folder / "e_.sqa").substr(0, 5), "QA* \n");
}

TEST_F(MergedQuizWriterTest, AnEmptyStoreGivesHeaderAndPasswordLineOnly) {
    ClearCardStore();
    ASSERT_TRUE(WriteMergedQuiz(folder.path(), "none", "").ok);
    EXPECT_EQ(ReadBytes(MergedPath("none")), "QA* none\n\n");
}

TEST_F(MergedQuizWriterTest, ReplacesAnEarlierFileAndLeavesNothingElseBehind) {
    WriteBytes(MergedPath("set1"), std::string(5000, 'o'));
    ASSERT_TRUE(WriteMergedQuiz(folder.path(), "set1", "").ok);
    EXPECT_EQ(Unscrambled("set1").substr(0, 15), "QA* set1\n\nchat\n");
    EXPECT_EQ(FilesBelow(folder.path()), std::vector<std::string>{"e_set1.sqa"});
}

// A file that may grow to only a few bytes makes every longer write fail half-way.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        // By default this signal ends the process; ignored, a write past the limit returns an
        // error instead. It is set before the limit and restored after it, so the limit is never
        // in force with the default action.
        previousHandler_ = signal(SIGXFSZ, SIG_IGN);
        rlimit limited = saved_;
        // Only the soft limit goes down. An unprivileged process could not raise a lowered hard
        // limit again in the destructor.
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        signal(SIGXFSZ, previousHandler_);
    }

  private:
    rlimit saved_{};
    sighandler_t previousHandler_;
};

TEST_F(MergedQuizWriterTest, AWriteThatFailsHalfWayKeepsTheEarlierFile) {
    const std::string earlier = "QA* set1\nearlier merged file\n";
    WriteBytes(MergedPath("set1"), earlier);
    WriteStatus status;
    {
        // The four cards make 69 bytes of text, so 16 cuts the write short. The earlier file is
        // written before the limit starts.
        FileSizeLimit limit(16);
        status = WriteMergedQuiz(folder.path(), "set1", "");
    }
    EXPECT_FALSE(status.ok);
    EXPECT_NE(status.message.find(MergedPath("set1")), std::string::npos) << status.message;
    EXPECT_EQ(ReadBytes(MergedPath("set1")), earlier);
    EXPECT_EQ(FilesBelow(folder.path()), std::vector<std::string>{"e_set1.sqa"});
}

TEST_F(MergedQuizWriterTest, CardsThatDoNotFitOneQuizFileAreRefused) {
    // A text of full length and its line break take 256 bytes, hence 512 for a card with two.
    const std::string longText(kMaxTextLength, 'x');
    FillCardStore(std::vector<Card>(kMaxCards, {longText, longText}));
    WriteBytes(MergedPath("full"), "earlier");
    const WriteStatus status = WriteMergedQuiz(folder.path(), "full", "");
    EXPECT_FALSE(status.ok);
    EXPECT_EQ(ReadBytes(MergedPath("full")), "earlier");

    // "QA* full\n" and "\n", then 512 bytes a card.
    const int fitting = static_cast<int>((kMaxQuizFileBytes - 10) / 512);
    // The division rounds down, so this many cards stay within the limit and one more card goes
    // past it.
    EXPECT_EQ(CardsThatFitMergedQuiz("full", ""), fitting);
    EXPECT_LE(MergedTextLength("full", "", fitting), kMaxQuizFileBytes);
    EXPECT_GT(MergedTextLength("full", "", fitting + 1), kMaxQuizFileBytes);
}

}  // namespace
