// zandel-cli --import and --export: the files they write, their messages and refusals.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "core/card_store.h"
#include "core/quiz_loader.h"
#include "tests/builder/builder_test_support.h"
#include "tests/builder/cli_runner.h"

namespace {

class DeckExchangeCliTest : public ::testing::Test {
  protected:
    void SetUp() override {
        quizzes = folder / "vocab";
        MakeFolders(quizzes);
    }

    ScratchFolder folder;
    std::string quizzes;
};

// The cards of a quiz file as the viewer loads them.
std::vector<std::pair<std::string, std::string>> LoadedCards(const std::string& path) {
    const LoadedQuizFile loaded = LoadQuizFileAt(path);
    EXPECT_NE(loaded.result, LoadResult::kReadFailed) << path;
    std::vector<std::pair<std::string, std::string>> cards;
    for (const Card& card : loaded.cards)
        cards.emplace_back(card.question, card.answer);
    return cards;
}

TEST_F(DeckExchangeCliTest, ImportsAnAnkiExportAndCreatesABookOfIt) {
    const std::string deck = TestDataPath("exchange/French_Verbs.txt");
    const CliRun run = RunCli({"--import", deck, quizzes}, "");
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(run.out, "Imported 6 cards to " + quizzes +
                           "/French_Verbs.sqa.\nTags dropped: 3 notes had tags, which a quiz file "
                           "does not hold.\n");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(ReadBytes(quizzes + "/French_Verbs.sqa"),
              "QAU French::Verbs\n\n"
              "manger\nto eat\n"
              "le \"bon\" mot\nthe\tright word\n"
              "<b>aller</b>\nto go<br>(irregular)<br>see the table\n"
              "#1 verb\n\"\xC3\xAAtre\" & avoir\n"
              "[\xE2\x80\xA6] ici, tu es l\xC3\xA0.\nJe suis ici, tu es l\xC3\xA0.\n"
              "Je suis ici, [second person] l\xC3\xA0.\nJe suis ici, tu es l\xC3\xA0.\n");

    const CliRun create = RunCli({quizzes}, "");
    ASSERT_EQ(create.exitStatus, 0) << create.err;
    EXPECT_EQ(create.out, "Created.\n");
    EXPECT_TRUE(PathExists(quizzes + "/vocab.epub"));
    const auto merged = LoadedCards(quizzes + "/e_vocab.sqa");
    ASSERT_EQ(merged.size(), 6u);
    EXPECT_EQ(merged[3].second, "\"\xC3\xAAtre\" & avoir");
}

TEST_F(DeckExchangeCliTest, ImportReportsEveryLossByFileAndLine) {
    const std::string deck = folder / "long deck.tsv";
    WriteBytes(deck, "q\t" + std::string(300, 'x') + "\n\t\nfine\tcard\n");
    const CliRun run = RunCli({"--import", deck, quizzes}, "");
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(run.out, "Imported 2 cards to " + quizzes + "/long deck.sqa.\n" + deck +
                           ":1: answer of 300 bytes cut to 255\n" + deck +
                           ":2: card left out: its question and answer are empty\n");
    // The title is the file's name when the deck names none.
    EXPECT_TRUE(ReadBytes(quizzes + "/long deck.sqa").starts_with("QAU long deck\n\nq\n"));
}

// A name with a line break shows as \x0A, as the check shows it, so that every
// FILE:LINE: line stays one line for the editors that read them.
TEST_F(DeckExchangeCliTest, MessagesShowNamesOnOneLine) {
    const std::string deck = folder / "two\nlines.tsv";
    WriteBytes(deck, "q\ta\n\t\n");
    const CliRun import = RunCli({"--import", deck, quizzes}, "");
    ASSERT_EQ(import.exitStatus, 0) << import.err;
    EXPECT_EQ(import.out, "Imported 1 card to " + quizzes + "/two\\x0Alines.sqa.\n" +
                              folder / "two\\x0Alines.tsv" +
                              ":2: card left out: its question and answer are empty\n");
    EXPECT_EQ(ReadBytes(quizzes + "/two\nlines.sqa"), "QAU two lines\n\nq\na\n");

    WriteBytes(quizzes + "/b\nc.sqa", QuizText("QAU b", "", {"no answer", ""}));
    const std::string output = folder / "out\n.txt";
    const CliRun exported = RunCli({"--export", "mnemosyne", quizzes, "--output", output}, "");
    ASSERT_EQ(exported.exitStatus, 0) << exported.err;
    EXPECT_EQ(exported.out, "Exported 1 card to " + folder / "out\\x0A.txt" + ".\n" + quizzes +
                                "/b\\x0Ac.sqa:3: card left out: Mnemosyne cannot import an empty "
                                "question or answer\n");
}

TEST_F(DeckExchangeCliTest, ImportMakesAFolderThatDoesNotExistYet) {
    const std::string deck = folder / "deck.txt";
    WriteBytes(deck, "q\ta\n");
    const std::string target = folder / "new/nested";
    const CliRun run = RunCli({"--import", deck, target}, "");
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(run.out, "Imported 1 card to " + target + "/deck.sqa.\n");
    EXPECT_EQ(ReadBytes(target + "/deck.sqa"), "QAU deck\n\nq\na\n");
}

TEST_F(DeckExchangeCliTest, ImportRefusesAndWritesNothing) {
    WriteBytes(folder / "taken.txt", "q\ta\n");
    WriteBytes(quizzes + "/taken.sqa", "QAU mine\n\nq\na\n");
    WriteBytes(folder / "cp1252.txt", "caf\xE9\tcoffee\n");
    WriteBytes(folder / "e_vocab.txt", "q\ta\n");
    // A deck is read up to 64 MiB: one of that size is read (and is no format), one byte
    // more is refused for its size.
    constexpr std::size_t kDeckLimit = 64 * 1024 * 1024;
    WriteBytes(folder / "at-limit.txt", std::string(kDeckLimit, 'a'));
    WriteBytes(folder / "past-limit.txt", std::string(kDeckLimit + 1, 'a'));
    ASSERT_EQ(mkfifo((folder / "pipe.txt").c_str(), 0644), 0);
    const std::string noFormat =
        " is none of the formats read (Anki's notes in plain text or packages, Mnemosyne's or "
        "Quizlet's tab-separated cards): no line holds a question and an answer with a tab "
        "between them, and no Anki header line names a separator. Nothing was written.\n";
    const struct {
        const char* name;
        std::vector<std::string> arguments;
        std::string err;
    } rows[] = {
        {"the quiz file exists",
         {"--import", folder / "taken.txt", quizzes},
         "\"" + quizzes + "/taken.sqa\" exists already. Nothing was written.\n"},
        {"not UTF-8",
         {"--import", folder / "cp1252.txt", quizzes},
         "\"" + folder / "cp1252.txt" +
             "\" is none of the formats read (Anki's notes in plain text or packages, Mnemosyne's "
             "or "
             "Quizlet's tab-separated cards): byte \\xE9 on line 1 is not UTF-8, and these formats "
             "are UTF-8 text: save the file as UTF-8. Nothing was written.\n"},
        {"the merged quiz file's name",
         {"--import", folder / "e_vocab.txt", quizzes},
         "\"" + quizzes +
             "/e_vocab.sqa\" is the name of the folder's merged quiz file, which every create "
             "rewrites: rename the deck file. Nothing was written.\n"},
        {"no deck file",
         {"--import", folder / "missing.txt", quizzes},
         "Cannot read \"" + folder / "missing.txt" +
             "\": No such file or directory. Nothing was written.\n"},
        {"a deck of the size limit",
         {"--import", folder / "at-limit.txt", quizzes},
         "\"" + folder / "at-limit.txt" + "\"" + noFormat},
        {"a deck one byte past the size limit",
         {"--import", folder / "past-limit.txt", quizzes},
         "Cannot read \"" + folder / "past-limit.txt" +
             "\": larger than the 67108864 bytes a deck is read up to. Nothing was written.\n"},
        {"a named pipe, which is never opened to wait for a writer",
         {"--import", folder / "pipe.txt", quizzes},
         "Cannot read \"" + folder / "pipe.txt" + "\": not a regular file. Nothing was written.\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::vector<std::string> before = FilesBelow(folder.path());
        const CliRun run = RunCli(row.arguments, "");
        EXPECT_EQ(run.exitStatus, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "zandel-cli: " + row.err);
        EXPECT_EQ(FilesBelow(folder.path()), before);
    }
    EXPECT_EQ(ReadBytes(quizzes + "/taken.sqa"), "QAU mine\n\nq\na\n");
}

// The folder read as a create reads it: each file's code page, the drill order, question
// first whatever the file's mark.
TEST_F(DeckExchangeCliTest, ExportsEachFormatFromCodePageSources) {
    WriteBytes(quizzes + "/a.sqa", QuizText("QA  a", "", {"caf\xE9", "coffee", "\"tea\"", ""}));
    WriteBytes(quizzes + "/b.sqa", QuizText("AQ  b", "", {"Tokyo", "\x93\xFA\x96\x7B"}));
    const struct {
        const char* format;
        const char* codePage;
        std::string text;
        std::string notes;
    } rows[] = {
        {"mnemosyne", "1252",
         "caf\xC3\xA9\tcoffee\n"
         "\xE2\x80\x9C\xC3\xBA\xE2\x80\x93{\tTokyo\n",
         "\n" + quizzes +
             "/a.sqa:5: card left out: Mnemosyne cannot import an empty question or answer"},
        {"mnemosyne", "CP932",
         "caf\xEF\xBF\xBD\tcoffee\n"
         "\xE6\x97\xA5\xE6\x9C\xAC\tTokyo\n",
         "\n" + quizzes +
             "/a.sqa:5: card left out: Mnemosyne cannot import an empty question or answer"},
        {"quizlet", "CP932",
         "caf\xEF\xBF\xBD\tcoffee\n\"tea\"\t\n"
         "\xE6\x97\xA5\xE6\x9C\xAC\tTokyo\n",
         ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.format) + " " + row.codePage);
        const std::string file = quizzes + "/vocab." + row.format + ".txt";
        CliSurroundings surroundings;
        surroundings.codePage = row.codePage;
        const CliRun run = RunCli({"--export", row.format, quizzes}, "", surroundings);
        ASSERT_EQ(run.exitStatus, 0) << run.err;
        const int cards = static_cast<int>(std::count(row.text.begin(), row.text.end(), '\n'));
        EXPECT_EQ(run.out, "Exported " + std::to_string(cards) + " cards to " + file + "." +
                               row.notes + "\n");
        EXPECT_EQ(ReadBytes(file), row.text);
    }
    // Nothing but the export file: no merged quiz file, no book, no page.
    EXPECT_EQ(
        FilesBelow(quizzes),
        (std::vector<std::string>{"a.sqa", "b.sqa", "vocab.mnemosyne.txt", "vocab.quizlet.txt"}));
}

// The study page holds every card, empty sides included, converted from each file's code
// page and in the drill order; nothing else is written.
TEST_F(DeckExchangeCliTest, ExportsTheStudyPageOfEveryCard) {
    WriteBytes(quizzes + "/a.sqa", QuizText("QA  a", "", {"caf\xE9", "coffee", "\"tea\"", ""}));
    WriteBytes(quizzes + "/b.sqa", QuizText("AQ  b", "", {"Tokyo", "<b>bold</b>"}));
    const std::string file = quizzes + "/vocab.study.html";
    const CliRun run = RunCli({"--export", "study", quizzes}, "");
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(run.out, "Exported 3 cards to " + file + ".\n");
    const std::string page = ReadBytes(file);
    EXPECT_NE(page.find("<title>vocab</title>"), std::string::npos);
    EXPECT_NE(page.find("\"count\":3,\"texts\":\"caf\xC3\xA9\x7F"
                        "coffee\x7F\\\"tea\\\"\x7F\x7F"
                        "<b>bold<\\/b>\x7FTokyo\"}"),
              std::string::npos);
    EXPECT_EQ(FilesBelow(quizzes),
              (std::vector<std::string>{"a.sqa", "b.sqa", "vocab.study.html"}));
}

TEST_F(DeckExchangeCliTest, ExportToAFileOfItsOwnAndTheCreatesRefusals) {
    WriteBytes(quizzes + "/a.sqa", QuizText("QAU a", "", {"q", "a"}));
    const std::string own = folder / "out.txt";
    const CliRun written = RunCli({"--export", "anki", quizzes, "--output", own}, "");
    ASSERT_EQ(written.exitStatus, 0) << written.err;
    EXPECT_EQ(written.out, "Exported 1 card to " + own + ".\n");
    const std::string text = ReadBytes(own);
    EXPECT_TRUE(text.starts_with("#separator:tab\n#html:true\n")) << text;
    EXPECT_NE(text.find("\nq\ta\t"), std::string::npos) << text;
    EXPECT_FALSE(PathExists(quizzes + "/vocab.anki.txt"));

    const std::string empty = folder / "empty";
    MakeFolders(empty);
    WriteBytes(quizzes + "/e_vocab.sqa", QuizText("QAU mine", "", {"q", "a"}));
    // A folder that a create and an export take as it is: where a row uses it, only the
    // refusal that the row is about can fail.
    const std::string good = folder / "good";
    MakeFolders(good);
    WriteBytes(good + "/a.sqa", QuizText("QAU a", "", {"q", "a"}));
    const std::string usage = "usage: zandel-cli FOLDER";
    const struct {
        const char* name;
        std::vector<std::string> arguments;
        int exitStatus;
        std::string err;  // a part of standard error
    } rows[] = {
        {"a hand-written file under the merged quiz file's name",
         {"--export", "quizlet", quizzes},
         2,
         "the builder did not write"},
        {"no quiz file", {"--export", "quizlet", empty}, 1, ""},
        {"an output that a create would list",
         {"--export", "quizlet", good, "--output", folder / "x.sqa"},
         2,
         "would be listed as a quiz file"},
        {"an unknown format", {"--export", "csv", good}, 2, usage},
        {"no quiz file, as a package", {"--export", "apkg", empty}, 1, ""},
        {"an output without export", {good, "--output", own}, 2, usage},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::vector<std::string> before = FilesBelow(folder.path());
        const CliRun run = RunCli(row.arguments, "");
        EXPECT_EQ(run.exitStatus, row.exitStatus) << run.out << run.err;
        EXPECT_NE(run.err.find(row.err), std::string::npos) << run.err;
        EXPECT_EQ(FilesBelow(folder.path()), before);
    }
}

// Each refusal of the command line, on a folder and a deck that an export and an import
// take as they are: only the refusal that a row is about stops the run, and it writes
// nothing.
TEST_F(DeckExchangeCliTest, EachWrongCommandLineIsRefusedAndWritesNothing) {
    const std::string good = folder / "good";
    MakeFolders(good);
    WriteBytes(good + "/a.sqa", QuizText("QAU a", "", {"q", "a"}));
    const std::string deck = folder / "deck.txt";
    WriteBytes(deck, "q\ta\n");
    const std::string out = folder / "out.txt";
    const struct {
        const char* name;
        std::vector<std::string> arguments;
    } rows[] = {
        {"an unknown option alone", {"--password=x"}},
        {"--output twice", {"--export", "anki", good, "--output", out, "--output", out + "2"}},
        {"an empty --output", {"--export", "anki", good, "--output", ""}},
        {"two formats", {"--export", "anki", "--export", "quizlet", good}},
        {"--export without its format", {good, "--export"}},
        {"an import with three operands", {"--import", deck, good, good}},
        {"an import and an export", {"--import", deck, good, "--export", "anki"}},
        {"a check and an export", {"--check", "--export", "anki", good}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::vector<std::string> before = FilesBelow(folder.path());
        const CliRun run = RunCli(row.arguments, "");
        EXPECT_EQ(run.exitStatus, 2) << run.out << run.err;
        EXPECT_EQ(run.out, "");
        // An unknown option, format or a missing operand is named on a line of its own
        // before the usage.
        const std::string usage =
            run.err.substr(run.err.starts_with("zandel-cli: ") ? run.err.find('\n') + 1 : 0);
        EXPECT_TRUE(usage.starts_with("usage: zandel-cli FOLDER")) << run.err;
        EXPECT_EQ(FilesBelow(folder.path()), before);
    }
}

// --output writes only to a regular file or a new name ("-": standard output), and refuses
// anything else before it reads the folder: replacing a device, a FIFO, a socket, a
// folder or a symbolic link would destroy what no export wrote.
TEST_F(DeckExchangeCliTest, OutputReplacesNothingButARegularFile) {
    WriteBytes(quizzes + "/a.sqa", QuizText("QAU a", "", {"q", "a"}));
    const std::string fifo = folder / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    const std::string target = folder / "target.txt";
    WriteBytes(target, "mine");
    const std::string link = folder / "link.txt";
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    const std::string dangling = folder / "dangling.txt";
    ASSERT_EQ(symlink((folder / "nowhere").c_str(), dangling.c_str()), 0);
    const std::string missing = folder / "no such folder";

    const auto refusal = [](const std::string& shown, const char* kind) {
        return "zandel-cli: The export file \"" + shown + "\" is " + kind +
               ": an export replaces only a regular file. Name a regular file, a new file or "
               "\"-\" for standard output. Nothing was written.\n";
    };
    const struct {
        const char* name;
        std::string output;
        std::string folder;  // the folder to export: a missing one shows nothing was read
        std::string err;
    } rows[] = {
        {"a device", "/dev/null", missing, refusal("/dev/null", "a device")},
        {"a FIFO", fifo, missing, refusal(fifo, "a FIFO")},
        {"a folder", folder.path(), missing, refusal(folder.path(), "a folder")},
        {"a symbolic link to a regular file", link, missing, refusal(link, "a symbolic link")},
        {"a symbolic link to nothing", dangling, missing, refusal(dangling, "a symbolic link")},
        {"a quiz file's name in another case", folder / "X.SQA", missing,
         "zandel-cli: The export file \"" + folder / "X.SQA" +
             "\" would be listed as a quiz file: choose a name that does not end in "
             "\".sqa\".\n"},
    };
    for (const char* format : {"anki", "apkg", "mnemosyne", "quizlet"}) {
        for (const auto& row : rows) {
            SCOPED_TRACE(std::string(format) + ": " + row.name);
            const std::vector<std::string> before = FilesBelow(folder.path());
            const CliRun run = RunCli({"--export", format, row.folder, "--output", row.output}, "");
            EXPECT_EQ(run.exitStatus, 2);
            EXPECT_EQ(run.out, "");
            EXPECT_EQ(run.err, row.err);
            EXPECT_EQ(FilesBelow(folder.path()), before);
        }
    }
    struct stat status {};
    ASSERT_EQ(lstat("/dev/null", &status), 0);
    EXPECT_TRUE(S_ISCHR(status.st_mode)) << "/dev/null is a device still";
    ASSERT_EQ(lstat(fifo.c_str(), &status), 0);
    EXPECT_TRUE(S_ISFIFO(status.st_mode));
    ASSERT_EQ(lstat(link.c_str(), &status), 0);
    EXPECT_TRUE(S_ISLNK(status.st_mode));
    EXPECT_EQ(ReadBytes(target), "mine");

    // The default name is held to the same rule: a link planted there stays.
    const std::string planted = quizzes + "/vocab.anki.txt";
    ASSERT_EQ(symlink(target.c_str(), planted.c_str()), 0);
    const CliRun defaultName = RunCli({"--export", "anki", quizzes}, "");
    EXPECT_EQ(defaultName.exitStatus, 2);
    EXPECT_EQ(defaultName.err, refusal(planted, "a symbolic link"));
    ASSERT_EQ(lstat(planted.c_str(), &status), 0);
    EXPECT_TRUE(S_ISLNK(status.st_mode));
    EXPECT_EQ(ReadBytes(target), "mine");
    ASSERT_EQ(unlink(planted.c_str()), 0);

    // "-": the file on standard output, the message on standard error.
    const CliRun piped = RunCli({"--export", "quizlet", quizzes, "--output", "-"}, "");
    EXPECT_EQ(piped.exitStatus, 0) << piped.err;
    EXPECT_EQ(piped.out, "q\ta\n");
    EXPECT_EQ(piped.err, "Exported 1 card to standard output.\n");

    // A relative name is read from the start directory, as the folder is; a regular file
    // there is replaced.
    WriteBytes(folder / "old.txt", "old");
    CliSurroundings inFolder;
    inFolder.workingDirectory = folder.path();
    const CliRun relative =
        RunCli({"--export", "quizlet", "vocab", "--output", "old.txt"}, "", inFolder);
    EXPECT_EQ(relative.exitStatus, 0) << relative.err;
    EXPECT_EQ(relative.out, "Exported 1 card to old.txt.\n");
    EXPECT_EQ(ReadBytes(folder / "old.txt"), "q\ta\n");
}

// The package by its default name, with the messages of the other formats.
TEST_F(DeckExchangeCliTest, ExportsAnAnkiPackageBesideTheSources) {
    WriteBytes(quizzes + "/a.sqa", QuizText("QAU a", "", {"q", "a", "", "lost"}));
    CliSurroundings surroundings;
    surroundings.environment = {{"SOURCE_DATE_EPOCH", "1700000000"}};
    const CliRun run = RunCli({"--export", "apkg", quizzes}, "", surroundings);
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(run.out, "Exported 1 card to " + quizzes + "/vocab.apkg.\n" + quizzes +
                           "/a.sqa:5: card left out: Anki cannot import an empty question\n");
    const std::string first = ReadBytes(quizzes + "/vocab.apkg");
    EXPECT_TRUE(first.starts_with("PK\x03\x04"));
    ASSERT_EQ(RunCli({"--export", "apkg", quizzes}, "", surroundings).exitStatus, 0);
    EXPECT_EQ(ReadBytes(quizzes + "/vocab.apkg"), first) << "the same bytes again";
    EXPECT_EQ(FilesBelow(quizzes), (std::vector<std::string>{"a.sqa", "vocab.apkg"}));
}

}  // namespace
