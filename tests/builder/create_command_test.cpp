/*
 * Checks a create from the text of the folder down to the bytes on disk. The first tests call the
 * functions for output names and paths on plain strings. The fixture's tests then run the command
 * inside this process on small quiz folders and compare its outcome, its message and the files it
 * leaves. Several of them load the merged file back with the viewer's loader, which fills the same
 * global card store that the create uses, so what the store holds depends on which of the two ran
 * last.
 */
#include "builder/create_command.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "builder/merged_quiz_writer.h"
#include "builder/output_name.h"
#include "builder/source_merge.h"
#include "core/card_store.h"
#include "core/quiz_limits.h"
#include "core/quiz_loader.h"
#include "platform/code_page.h"
#include "tests/builder/builder_test_support.h"

namespace {

// A create as the programs run it: a relative folder from the directory the test started in.
CreateResult Create(const std::string& folderText, const std::string& passwordLine = "") {
    return RunCreateCommand({CurrentDirectory(), folderText, passwordLine});
}

// The name is worked out from the text alone, so the folders need not exist. From
// /home/author/quiz, "set1/.." steps back to the start and gives "quiz", while "/quiz/.." leaves
// only the root and gives an empty name.
TEST(OutputNameFromFolderTest, IsTheLastComponentOfTheResolvedFolder) {
    const std::string start = "/home/author/quiz";
    const std::string here = "quiz";
    const std::string parent = "author";
    const struct {
        std::string folder;
        std::string name;
    } cases[] = {
        {"/quiz/set1", "set1"},
        {"/quiz/set1/", "set1"},
        {"/quiz/set1///", "set1"},
        {"/quiz/./set1/.", "set1"},
        {"/quiz/set1/..", "quiz"},
        {"/quiz/set1/../set2", "set2"},
        {"set1", "set1"},
        {"set1/", "set1"},
        {".", here},
        {"./", here},
        {"..", parent},
        {"set1/..", here},
        {"a\\b", "a\\b"},
        {"/Q&A", "Q&A"},
        {"/.. b", ".. b"},
        {"/...", "..."},
        // Nothing to name the outputs after.
        {"/", ""},
        {"//", ""},
        {"/..", ""},
        {"/quiz/..", ""},
        {"", ""},
    };
    for (const auto& row : cases)
        EXPECT_EQ(OutputNameFromFolder(start, row.folder), row.name) << row.folder;
}

// A ".." cancels the component before it. In "a/../.." the first one cancels "a" and the second
// has nothing left to cancel, so it stays; below the root it is dropped instead. A relative path
// with nothing left becomes the empty string, not ".".
TEST(LexicallyNormalPathTest, ResolvesDotsAndSlashesAsCdDoes) {
    const std::pair<const char*, const char*> cases[] = {
        {"/a/b/c", "/a/b/c"}, {"/a//b/", "/a/b"}, {"/a/./b/..", "/a"}, {"/../a", "/a"},
        {"a/../..", ".."},    {"../a/.", "../a"}, {"./", ""},          {"/", "/"},
    };
    for (const auto& [path, normal] : cases)
        EXPECT_EQ(LexicallyNormalPath(path), normal) << path;
}

// A malformed sequence is reported by its first byte, so the cut-short pair E6 97 names E6. Some
// literals are split in two because a hex escape takes in every hex digit after it: without the
// split, the "b" that follows would become part of the escape.
TEST(OutputNameRefusalTest, NamesTheFirstByteTheOutputsCannotHold) {
    const struct {
        std::string name;
        std::string refusalPart;  // empty: the name is taken
    } cases[] = {
        {"set1", ""},
        {"Q&A \xC3\x9C"
         "bung",
         ""},
        {"C# basics", ""},
        {"\xF0\x9F\x98\x80 \xE6\x97\xA5\xE6\x9C\xAC", ""},
        {"a\nb", "line break (\\x0A)"},
        {"a\rb", "line break (\\x0D)"},
        {"a\x01"
         "b",
         "control character \\x01"},
        {"a\x1F"
         "b",
         "control character \\x1F"},
        {"a\tb", "control character \\x09"},
        {"a\x7F"
         "b",
         "control character \\x7F"},
        {"\xFF", "not valid UTF-8 (the byte \\xFF)"},
        {"caf\xE9", "not valid UTF-8 (the byte \\xE9)"},
        {"\xC0\xAF", "not valid UTF-8 (the byte \\xC0)"},          // overlong '/'
        {"a\xED\xA0\x80", "not valid UTF-8 (the byte \\xED)"},     // a surrogate
        {"\xF4\x90\x80\x80", "not valid UTF-8 (the byte \\xF4)"},  // above U+10FFFF
        {"\xE6\x97", "not valid UTF-8 (the byte \\xE6)"},          // cut short
        // The first byte in the way is the one shown.
        {"\xFF\n", "not valid UTF-8 (the byte \\xFF)"},
        {"\x01\n", "control character \\x01"},
    };
    for (const auto& row : cases) {
        const std::string refusal = OutputNameRefusal(row.name);
        // Searching for an empty part would succeed in any refusal, so an accepted name needs its
        // own check that the refusal is empty.
        if (row.refusalPart.empty()) {
            EXPECT_EQ(refusal, "") << row.name;
        } else {
            EXPECT_NE(refusal.find(row.refusalPart), std::string::npos) << refusal;
        }
    }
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
    // The list is exact, so a leftover temporary file fails the test as surely as an output that
    // was not written. Three cards give four numbered pages: the question of the third card is on
    // page 0004.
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

    // The create leaves its own cards in the global store. Without clearing them, a load that
    // stored nothing could still pass the comparison below.
    ClearCardStore();
    // The load has to succeed although the callback returns false, so the password of b.sqa must
    // not carry over into the merged file.
    ASSERT_EQ(LoadQuizFile(std::fopen((source + "/e_set1.sqa").c_str(), "rb"),
                           [](const char*) { return false; }),
              LoadResult::kLoaded);
    // The e-acute has become two bytes of UTF-8, and the card of b.sqa now has its question first.
    const std::vector<Card> cards = {
        {"\xC3\xA9t\xC3\xA9", "summer"}, {"q2", "a2"}, {"q3 </script>", "answer \"3\" \\"}};
    EXPECT_EQ(CardsInStore(), cards);
    // Card texts reach the pages as they are: authors use markup in cards.
    EXPECT_NE(
        ReadBytes(source + "/epub/OEBPS/set1_0004.html").find("<br/>q3 </script><br/><br/>\n"),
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
    // Cards from a second file show that the order holds across files too. Were the 255-byte line
    // read as two texts, "ans1" would become a question and each text after it would move by one.
    WriteBytes(cut + "/b.sqa", QuizText("QA  more", "", {"q3", "a3"}));
    const CreateResult result = Create(cut);
    ASSERT_EQ(result.outcome, CreateOutcome::kCreated) << result.message;
    EXPECT_EQ(result.message, "Created. Limits reached: 1 card text cut to 255 bytes.");

    // The leading "a" makes the cut fill the line exactly: 1 + 127 * 2 = 255. With two-byte
    // characters alone, the last whole one would end at byte 254 and the full line would not be
    // tested.
    std::string longText = "a";
    for (int i = 0; i < 127; ++i)
        longText += "\xC3\xA9";
    ClearCardStore();
    ASSERT_EQ(LoadQuizFile(std::fopen((cut + "/e_cut.sqa").c_str(), "rb"),
                           [](const char*) { return false; }),
              LoadResult::kLoaded);
    const std::vector<Card> cards = {{longText, "ans1"}, {"q2", "a2"}, {"q3", "a3"}};
    EXPECT_EQ(CardsInStore(), cards);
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
    // The 300 bytes split into 255 and 45, which become the question and the answer of one card.
    // Three lines therefore give four texts, and "q" ends up as the answer to the 255-byte line.
    const std::vector<Card> cards = {{std::string(255, 'x'), std::string(45, 'x')},
                                     {std::string(255, 'y'), "q"}};
    // This reads the store as the create left it, without loading the merged file.
    EXPECT_EQ(CardsInStore(), cards);

    // A header, a password line and a card line over the limit, one of them split twice,
    // and one more line in a second file, after a byte order mark.
    WriteBytes(longLines + "/a.sqa", "QA  " + std::string(300, 'h') + "\n" + std::string(256, 'p') +
                                         "\n" + std::string(600, 'c') + "\nq\n");
    // The mark and its two spaces take 4 bytes, so this header has 4 + 252 = 256 bytes even
    // without the byte order mark. The message counts lines, not splits: the 600-byte line breaks
    // into 255, 255 and 90 but adds only one to the four.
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

TEST_F(CreateCommandTest, RefusalsBeforeAnythingIsWritten) {
    // One byte over the limit for an output name. The folder itself can be made and holds a valid
    // quiz, so the length of its name is the only ground for refusal.
    const std::string longName = folder / std::string(kMaxOutputNameBytes + 1, 'n');
    MakeFolders(longName);
    WriteBytes(longName + "/a.sqa", "QA  x\n\nq\na\n");
    const struct {
        const char* name;
        std::string folderText;
        std::string passwordLine;
        const char* messagePart;
    } cases[] = {
        {"folder path too long", "/" + std::string(kPathBytes, 'p'), "", "1023"},
        {"name too long for the outputs", longName, "", "243"},
        {"password of two lines", source, "one\ntwo", "single line"},
        {"password too long", source, std::string(kMaxPasswordBytes + 1, 'p'), "255"},
    };
    // The overlong path names no existing folder, yet it must give kFailed and not kNotFound, so
    // its length has to be checked before the folder is looked up.
    for (const auto& row : cases) {
        const CreateResult result = Create(row.folderText, row.passwordLine);
        EXPECT_EQ(result.outcome, CreateOutcome::kFailed) << row.name;
        EXPECT_NE(result.message.find(row.messagePart), std::string::npos)
            << row.name << ": " << result.message;
    }
    // Both password rows use a folder that would otherwise be created, so the absent tree shows
    // that the refusal comes before the first write.
    EXPECT_FALSE(PathExists(source + "/epub"));
    EXPECT_FALSE(PathExists(longName + "/epub"));
}

TEST_F(CreateCommandTest, AFolderThatCannotBeMadeFailsAndKeepsTheEarlierMergedFile) {
    const std::string earlier = "QA* set1\nearlier\n";
    // QA* is the mark that a create gives its own merged file, so this one may be replaced. It has
    // to survive because the tree fails, not because the file is protected.
    WriteBytes(source + "/e_set1.sqa", earlier);
    WriteBytes(source + "/epub", "a file where the folder must go");
    const CreateResult result = Create(source);
    EXPECT_EQ(result.outcome, CreateOutcome::kFailed);
    EXPECT_NE(result.message.find(source + "/epub"), std::string::npos) << result.message;
    // A failure after some progress must not read as a success to someone who looks only at the
    // message.
    EXPECT_EQ(result.message.find("Created"), std::string::npos);
    EXPECT_EQ(ReadBytes(source + "/e_set1.sqa"), earlier);
    EXPECT_FALSE(PathExists(source + "/set1.html"));
}

TEST_F(CreateCommandTest, AReadOnlyFolderFailsAndKeepsTheEarlierMergedFile) {
    if (geteuid() == 0)
        GTEST_SKIP() << "permission bits do not stop root; the test above covers the failure";
    const std::string earlier = "QA* set1\nearlier\n";
    WriteBytes(source + "/e_set1.sqa", earlier);
    // Mode 0555 still lets the sources be listed and read, so the create gets as far as its first
    // write before it fails.
    ASSERT_EQ(chmod(source.c_str(), 0555), 0);
    const CreateResult result = Create(source);
    // Write permission returns before any check, so the scratch folder can be emptied whatever the
    // outcome.
    chmod(source.c_str(), 0755);
    EXPECT_EQ(result.outcome, CreateOutcome::kFailed);
    EXPECT_NE(result.message.find(source), std::string::npos) << result.message;
    EXPECT_EQ(ReadBytes(source + "/e_set1.sqa"), earlier);
}

TEST_F(CreateCommandTest, CardsBeyondOneQuizFileAreRefusedWithTheNumberThatFits) {
    const std::string big = folder / "big";
    MakeFolders(big);
    // 254 bytes a text: with its line feed, 510 bytes a card.
    const std::string text(kMaxTextLength - 1, 't');
    // Two files of 2000 cards: each is below the file limit, their merged text is not.
    const std::vector<std::string> lines(4000, text);
    WriteBytes(big + "/a.sqa", QuizText("QAU a", "", lines));
    WriteBytes(big + "/b.sqa", QuizText("QAU b", "", lines));
    const CreateResult result = Create(big);
    EXPECT_EQ(result.outcome, CreateOutcome::kFailed);
    // "QA* big\n" and "\n", then 510 bytes a card.
    const int fitting = static_cast<int>((kMaxQuizFileBytes - 9) / 510);
    EXPECT_NE(
        result.message.find("only the first " + std::to_string(fitting) + " of 4000 cards fit"),
        std::string::npos)
        << result.message;
    // The create refuses the whole deck; it does not write the 3012 cards that would fit.
    EXPECT_FALSE(PathExists(big + "/epub"));
    EXPECT_FALSE(PathExists(big + "/e_big.sqa"));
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
    std::string seen;
    // The callback receives the password line of the file. It keeps a copy and returns true, so
    // the load goes on to the cards.
    LoadQuizFile(std::fopen((source + "/e_set1.sqa").c_str(), "rb"), [&](const char* line) {
        seen = line;
        return true;
    });
    EXPECT_EQ(seen, "secret");
    EXPECT_EQ(g_cardStore.count, 3);

    // A create without a password must not take over the one in the merged file that it replaces.
    ASSERT_EQ(Create(source).outcome, CreateOutcome::kCreated);
    // Clearing first keeps the earlier line from being compared again if the callback is not
    // called at all.
    seen.clear();
    LoadQuizFile(std::fopen((source + "/e_set1.sqa").c_str(), "rb"), [&](const char* line) {
        seen = line;
        return true;
    });
    EXPECT_EQ(seen, "");
}

}  // namespace
