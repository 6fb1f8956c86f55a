#include "builder/create_command.h"
#include "builder/common/path_name.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "builder/pipeline/source_folder.h"
#include "builder/pipeline/source_merge.h"
#include "builder/render/merged_quiz.h"
#include "core/card_store.h"
#include "core/quiz_limits.h"
#include "core/quiz_loader.h"
#include "platform/code_page.h"
#include "tests/builder/builder_test_support.h"
#include "tests/support/ordinary_user.h"

namespace {

// A create as the programs run it: a relative folder from the directory the test started in.
CreateResult Create(const std::string& folderText, const std::string& passwordLine = "") {
    return RunCreateCommand({CurrentDirectory(), folderText, passwordLine});
}

// Gives each test a fresh folder "set1" with two source files that hold three cards between them.
// They differ in code page, in the order of question and answer, and in password, so a plain
// create already has to reconcile all three.
class CreateCommandTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Fixes how the byte E9 in a.sqa is read, whatever code page the environment of the test
        // run names.
        platform::SetAnsiCodePage("1252");
        source = folder / "set1";
        MakeFolders(source);
        WriteBytes(source + "/a.sqa",
                   QuizText("QA  first", "", {"\xE9t\xE9", "summer", "q2", "a2"}));
        // The mark AQ puts the answer line first, so the merge has to swap the two texts. The
        // quotes, the backslash and the closing script tag are there to show whether a text is
        // altered on its way to the outputs.
        WriteBytes(source + "/b.sqa",
                   QuizText("AQU second", "pw", {"answer \"3\" \\", "q3 </script>"}));
    }
    // Every file below `root` with its bytes.
    static std::vector<std::pair<std::string, std::string>> Snapshot(const std::string& root) {
        std::vector<std::pair<std::string, std::string>> files;
        for (const std::string& file : FilesBelow(root))
            files.emplace_back(file, ReadBytes(root + "/" + file));
        return files;
    }

    ScratchFolder folder;
    std::string source;
};

TEST_F(CreateCommandTest, WritesEveryOutputAndSaysCreated) {
    const CreateResult result = Create(source);
    ASSERT_EQ(result.outcome, CreateOutcome::kCreated) << result.message;
    EXPECT_EQ(result.message, "Created.");
    const std::vector<std::string> expected = {"a.sqa",
                                               "b.sqa",
                                               "e_set1.sqa",
                                               "epub/META-INF/container.xml",
                                               "epub/OEBPS/page-template.xpgt",
                                               "epub/OEBPS/set1.html",
                                               "epub/OEBPS/set1.ncx",
                                               "epub/OEBPS/set1.opf",
                                               "epub/OEBPS/set1_0001.html",
                                               "epub/OEBPS/set1_0002.html",
                                               "epub/OEBPS/set1_0003.html",
                                               "epub/OEBPS/set1_0004.html",
                                               "epub/mimetype",
                                               "set1.epub",
                                               "set1.html"};
    EXPECT_EQ(FilesBelow(source), expected);

    const LoadedQuizFile merged = LoadQuizFileAt(source + "/e_set1.sqa", false);
    ASSERT_EQ(merged.result, LoadResult::kLoaded);
    const std::vector<Card> cards = {
        {"\xC3\xA9t\xC3\xA9", "summer"}, {"q2", "a2"}, {"q3 </script>", "answer \"3\" \\"}};
    EXPECT_EQ(merged.cards, cards);
    // A card's markup reaches the pages as the book's card sanitiser makes it: a tag that
    // is not a kept inline element shows as typed.
    EXPECT_NE(ReadBytes(source + "/epub/OEBPS/set1_0004.html")
                  .find("<br/>q3 &lt;/script&gt;<br/><br/>\n"),
              std::string::npos);
}

// A card cut to exactly 255 bytes is a full line of the merged file: the viewer must read
// it as one line, or every later card shifts by one line.
TEST_F(CreateCommandTest, ACardCutTo255BytesKeepsEveryLaterCardInPlace) {
    const std::string cut = folder / "cut";
    MakeFolders(cut);
    // 'a' and 130 e-acute: 261 bytes of UTF-8, cut to 'a' and 127 of them (255 bytes).
    WriteBytes(cut + "/a.sqa",
               QuizText("QA  cut", "", {"a" + std::string(130, '\xE9'), "ans1", "q2", "a2"}));
    WriteBytes(cut + "/b.sqa", QuizText("QA  more", "", {"q3", "a3"}));
    const CreateResult result = Create(cut);
    ASSERT_EQ(result.outcome, CreateOutcome::kCreated) << result.message;
    EXPECT_EQ(result.message, "Created. Limits reached: 1 card text cut to 255 bytes.");

    std::string longText = "a";
    for (int i = 0; i < 127; ++i)
        longText += "\xC3\xA9";
    const LoadedQuizFile merged = LoadQuizFileAt(cut + "/e_cut.sqa", false);
    ASSERT_EQ(merged.result, LoadResult::kLoaded);
    const std::vector<Card> cards = {{longText, "ans1"}, {"q2", "a2"}, {"q3", "a3"}};
    EXPECT_EQ(merged.cards, cards);
}

TEST_F(CreateCommandTest, SaysHowManyLongLinesWereSplit) {
    const std::string longLines = folder / "long";
    MakeFolders(longLines);
    // A 300-byte line is read as two card texts; a 255-byte line is one text.
    WriteBytes(longLines + "/a.sqa",
               QuizText("QA  long", "", {std::string(300, 'x'), std::string(255, 'y'), "q"}));
    const CreateResult one = Create(longLines);
    ASSERT_EQ(one.outcome, CreateOutcome::kCreated) << one.message;
    EXPECT_EQ(one.message, "Created. Limits reached: 1 line longer than 255 bytes was split.");
    const std::vector<Card> cards = {{std::string(255, 'x'), std::string(45, 'x')},
                                     {std::string(255, 'y'), "q"}};
    EXPECT_EQ(LoadQuizFileAt(longLines + "/e_long.sqa").cards, cards);

    // A header, a password line and a card line over the limit, one of them split twice,
    // and one more line in a second file, after a byte order mark.
    WriteBytes(longLines + "/a.sqa", "QA  " + std::string(300, 'h') + "\n" + std::string(256, 'p') +
                                         "\n" + std::string(600, 'c') + "\nq\n");
    WriteBytes(longLines + "/b.sqa", "\xEF\xBB\xBFQA  " + std::string(252, 'h') + "\n\nq\na\n");
    const CreateResult four = Create(longLines);
    EXPECT_EQ(four.message, "Created. Limits reached: 4 lines longer than 255 bytes were split.");
}

TEST_F(CreateCommandTest, AFolderTextWithATrailingSlashOrDotsWritesTheSameOutputs) {
    ASSERT_EQ(Create(source).outcome, CreateOutcome::kCreated);
    const auto expected = Snapshot(source);
    for (const std::string& folderText :
         {source + "/", source + "//", source + "/.", source + "/../set1", folder / "./set1/"}) {
        // The count returned by remove_all is zero when there was no tree, which stops the test.
        // With the tree, the merged file and the page gone, they can match the snapshot only if
        // this create wrote them again.
        ASSERT_TRUE(std::filesystem::remove_all(source + "/epub"));
        std::filesystem::remove(source + "/e_set1.sqa");
        std::filesystem::remove(source + "/set1.html");
        const CreateResult result = Create(folderText);
        ASSERT_EQ(result.outcome, CreateOutcome::kCreated) << folderText << ": " << result.message;
        EXPECT_EQ(Snapshot(source), expected) << folderText;
    }
}

TEST_F(CreateCommandTest, TwoCreatesInARowWriteTheSameFiles) {
    ASSERT_EQ(Create(source).outcome, CreateOutcome::kCreated);
    const auto first = Snapshot(source);
    // The merged file of the first create now lies among the sources. If its cards were taken in
    // again, the deck would grow from three to six and the snapshots would differ.
    const CreateResult second = Create(source);
    ASSERT_EQ(second.outcome, CreateOutcome::kCreated) << second.message;
    EXPECT_EQ(second.message, "Created.");
    EXPECT_EQ(Snapshot(source), first);
    // The merged file of the first create is listed and skipped.
    EXPECT_EQ(CollectSources({}, source).paths.size(), 3u);
}

TEST_F(CreateCommandTest, ARelativeFolderIsTakenFromTheStartDirectoryEveryTime) {
    char startDirectory[PATH_MAX];
    ASSERT_NE(getcwd(startDirectory, sizeof startDirectory), nullptr);
    // A path from the start directory to the source: up to the root, then down.
    std::string up;
    // Each slash of the start directory gives one step up: /a/b has two and becomes "../../". The
    // source path then follows without its leading slash.
    for (const char c : std::string(startDirectory))
        up += c == '/' ? "../" : "";
    const std::string fromStart = up + source.substr(1);

    ScratchFolder elsewhere;
    ASSERT_EQ(chdir(elsewhere.path().c_str()), 0);
    const CreateResult first = Create(fromStart);
    // The second call shows that the first one left nothing behind, such as a changed working
    // directory, that would make the same relative text lead elsewhere.
    const CreateResult second = Create(fromStart);
    // The working directory belongs to the whole process, so it is put back before the results are
    // checked, and later tests do not start in the other folder.
    ASSERT_EQ(chdir(startDirectory), 0);

    EXPECT_EQ(first.outcome, CreateOutcome::kCreated) << first.message;
    EXPECT_EQ(second.outcome, CreateOutcome::kCreated) << second.message;
    EXPECT_TRUE(PathExists(source + "/epub/OEBPS/set1_0001.html"));
    EXPECT_TRUE(FilesBelow(elsewhere.path()).empty());
}

TEST_F(CreateCommandTest, AFolderWithoutQuizFilesIsNotFoundAndGetsNothing) {
    const std::string empty = folder / "empty";
    MakeFolders(empty);
    // The content is a valid quiz, so only the file's extension can keep it from being found.
    WriteBytes(empty + "/notes.txt", "QA  x\n\nq\na\n");
    const CreateResult result = Create(empty);
    EXPECT_EQ(result.outcome, CreateOutcome::kNotFound);
    EXPECT_EQ(result.message, "Not found.");
    EXPECT_FALSE(PathExists(empty + "/epub"));
}

TEST_F(CreateCommandTest, AFolderOfScrambledFilesIsCreatedWithoutCards) {
    const std::string scrambled = folder / "scrambled";
    MakeFolders(scrambled);
    // A file with the mark QA* adds no cards, but it still counts as a quiz file, so the outcome
    // is created and not "Not found."
    WriteBytes(scrambled + "/e_old.sqa", "QA* old\nxx\nyy\n");
    const CreateResult result = Create(scrambled);
    EXPECT_EQ(result.outcome, CreateOutcome::kCreated);
    // With no cards, the merged file is just its header and an empty password line.
    EXPECT_EQ(ReadBytes(scrambled + "/e_scrambled.sqa"), "QA* scrambled\n\n");
    EXPECT_TRUE(PathExists(scrambled + "/epub/OEBPS/scrambled_0001.html"));
}

// Only a folder can hold quiz files; no other folder is searched in place of one.
TEST_F(CreateCommandTest, NoFolderThereMeansNotFound) {
    // The four texts are an empty one, a name that does not exist, a file where a folder is
    // needed, and a path that runs through a file.
    for (const std::string& folderText :
         {std::string(), folder / "missing", source + "/a.sqa", source + "/a.sqa/below"}) {
        const CreateResult result = Create(folderText);
        EXPECT_EQ(result.outcome, CreateOutcome::kNotFound) << folderText;
        EXPECT_EQ(result.message, "Not found.") << folderText;
    }
    EXPECT_FALSE(PathExists(source + "/epub"));
}

// Each length limit refuses one byte over it, before anything is written, and takes
// its exact length.
TEST_F(CreateCommandTest, RefusalsBeforeAnythingIsWrittenAndTheLengthsJustTaken) {
    const auto folderNamed = [&](std::size_t bytes) {
        const std::string path = folder / std::string(bytes, 'n');
        MakeFolders(path);
        WriteBytes(path + "/a.sqa", "QA  x\n\nq\na\n");
        return path;
    };
    // Short names, so that only the length of the whole text counts: "/p/p.../p" and more.
    const auto pathOf = [](std::size_t bytes) {
        std::string path;
        while (path.size() + 2 <= bytes)
            path += "/p";
        return path + std::string(bytes - path.size(), 'p');
    };
    const std::string pathRefused = "The folder path is longer than 1023 bytes.";
    const struct {
        const char* name;
        std::string folderText;
        int passwordOn;
        std::string password;
        CreateOutcome outcome;
        std::string message;
    } cases[] = {
        {"folder text one byte over", pathOf(kPathBytes + 1), 0, "", CreateOutcome::kFailed,
         pathRefused},
        {"folder text of the buffer's size", pathOf(kPathBytes), 0, "", CreateOutcome::kFailed,
         pathRefused},
        {"folder text that fits", pathOf(kPathBytes - 1), 0, "", CreateOutcome::kNotFound,
         "Not found."},
        {"name one byte too long for the outputs", folderNamed(kMaxOutputNameBytes + 1), 0, "",
         CreateOutcome::kFailed,
         "The folder name is longer than 243 bytes: the outputs cannot be named after it."},
        {"name of the longest length", folderNamed(kMaxOutputNameBytes), 0, "",
         CreateOutcome::kCreated, "Created."},
        {"password of two lines", source, 1, "one\ntwo", CreateOutcome::kFailed,
         "The password must be a single line."},
        {"password one byte too long", source, 1, std::string(kMaxPasswordBytes + 1, 'p'),
         CreateOutcome::kFailed, "The password is longer than 255 bytes."},
        {"password of the longest length", source, 1, std::string(kMaxPasswordBytes, 'p'),
         CreateOutcome::kCreated, "Created."},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const auto before = Snapshot(folder.path());
        // The option off gives the create an empty password line.
        const CreateResult result =
            Create(row.folderText, row.passwordOn == 1 ? row.password : std::string());
        EXPECT_EQ(result.outcome, row.outcome);
        EXPECT_EQ(result.message, row.message);
        if (row.outcome != CreateOutcome::kCreated) {
            EXPECT_EQ(Snapshot(folder.path()), before);
        }
    }
    const std::string longest = folder / std::string(kMaxOutputNameBytes, 'n');
    EXPECT_TRUE(PathExists(longest + "/e_" + std::string(kMaxOutputNameBytes, 'n') + ".sqa"));
}

TEST_F(CreateCommandTest, AFolderThatCannotBeMadeFailsAndKeepsTheEarlierMergedFile) {
    const std::string earlier = "QA* set1\nearlier\n";
    WriteBytes(source + "/e_set1.sqa", earlier);
    WriteBytes(source + "/epub", "a file where the folder must go");
    const CreateResult result = Create(source);
    EXPECT_EQ(result.outcome, CreateOutcome::kFailed);
    EXPECT_EQ(result.message, "Cannot make the folder \"" + source + "/epub\": Not a directory.");
    EXPECT_EQ(ReadBytes(source + "/e_set1.sqa"), earlier);
    EXPECT_FALSE(PathExists(source + "/set1.html"));
}

// Permission bits do not stop root, and the tests run as root where they count: there the
// create runs in a child process as an unprivileged user, for whom the folder (root's,
// mode 0755) is as read-only as it is to its owner once its write bits are gone.
CreateResult CreateAsAUserWhoCannotWrite(const std::string& folderText) {
    const std::string report = AsAnOrdinaryUser([&] {
        const CreateResult result = Create(folderText);
        return std::to_string(static_cast<int>(result.outcome)) + " " + result.message;
    });
    const std::size_t space = report.find(' ');
    if (report.starts_with('(') || space == std::string::npos)
        return {CreateOutcome::kCreated, report};
    return {static_cast<CreateOutcome>(std::stoi(report.substr(0, space))),
            report.substr(space + 1)};
}

TEST_F(CreateCommandTest, AReadOnlyFolderFailsAndKeepsTheEarlierMergedFile) {
    const std::string earlier = "QA* set1\nearlier\n";
    WriteBytes(source + "/e_set1.sqa", earlier);
    // The user of the child must reach the folder; only the folder itself is read-only.
    ASSERT_EQ(chmod(folder.path().c_str(), 0755), 0);
    ASSERT_EQ(chmod(source.c_str(), 0555), 0);
    const CreateResult result = CreateAsAUserWhoCannotWrite(source);
    chmod(source.c_str(), 0755);
    EXPECT_EQ(result.outcome, CreateOutcome::kFailed);
    EXPECT_EQ(result.message, "Cannot write into \"" + source + "\": Permission denied.");
    EXPECT_EQ(ReadBytes(source + "/e_set1.sqa"), earlier);
    EXPECT_EQ(FilesBelow(source), (std::vector<std::string>{"a.sqa", "b.sqa", "e_set1.sqa"}));
}

TEST_F(CreateCommandTest, CardsBeyondOneQuizFileAreRefusedWithTheNumberThatFits) {
    const std::string big = folder / "big";
    // 254 bytes a text: with its line feed, 510 bytes a card. "QA* big\n" and "\n" come
    // first: 3012 such cards fit, and 125 bytes are left.
    const std::string text(kMaxTextLength - 1, 't');
    const std::size_t left = kMaxQuizFileBytes - 9 - 3012 * 510;
    ASSERT_EQ(left, 125u);
    const struct {
        const char* name;
        std::vector<std::string> firstCard;  // before the 3999 cards of 510 bytes
        int fitting;
        std::size_t mergedBytes;
    } cases[] = {
        {"no card ends at the limit", {text, text}, 3012, 9 + 4000 * 510},
        {"a card ends exactly at the limit",
         {std::string(61, 'q'), std::string(left - 2 - 61, 'a')},
         3013,
         9 + left + 3999 * 510},
        {"a card one byte over the limit",
         {std::string(61, 'q'), std::string(left - 1 - 61, 'a')},
         3012,
         9 + left + 1 + 3999 * 510},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        std::filesystem::remove_all(big);
        MakeFolders(big);
        // Two files of 2000 cards: each is below the file limit, their merged text is not.
        std::vector<std::string> lines = row.firstCard;
        lines.resize(4000, text);
        WriteBytes(big + "/a.sqa", QuizText("QAU a", "", lines));
        WriteBytes(big + "/b.sqa", QuizText("QAU b", "", std::vector<std::string>(4000, text)));
        const CreateResult result = Create(big);
        EXPECT_EQ(result.outcome, CreateOutcome::kFailed);
        EXPECT_EQ(result.message,
                  "The merged quiz file would hold " + std::to_string(row.mergedBytes) +
                      " bytes, more than the viewer reads (1536254): only the "
                      "first " +
                      std::to_string(row.fitting) + " of 4000 cards fit. Nothing was written.");
        EXPECT_FALSE(PathExists(big + "/epub"));
        EXPECT_FALSE(PathExists(big + "/e_big.sqa"));
    }
}

TEST_F(CreateCommandTest, ALimitReachedInTheMergeIsSaidAfterCreated) {
    std::string large = "QA  large\n\nq\na\n";
    // Padding with line feeds takes the file one byte past the limit and leaves its card readable,
    // so size alone decides. The folder's other two files still make the outcome a success.
    large.resize(kMaxQuizFileBytes + 1, '\n');
    WriteBytes(source + "/c_large.sqa", large);
    const CreateResult result = Create(source);
    EXPECT_EQ(result.outcome, CreateOutcome::kCreated);
    EXPECT_EQ(result.message,
              "Created. Limits reached: 1 file over 1536254 bytes left out (c_large.sqa).");
}

TEST_F(CreateCommandTest, ThePasswordLineIsWrittenAsGiven) {
    ASSERT_EQ(Create(source, "secret").outcome, CreateOutcome::kCreated);
    const LoadedQuizFile locked = LoadQuizFileAt(source + "/e_set1.sqa");
    EXPECT_EQ(locked.passwordLines, std::vector<std::string>{"secret"});
    EXPECT_EQ(locked.cards.size(), 3u);

    ASSERT_EQ(Create(source).outcome, CreateOutcome::kCreated);
    EXPECT_TRUE(LoadQuizFileAt(source + "/e_set1.sqa").passwordLines.empty());
}

}  // namespace
