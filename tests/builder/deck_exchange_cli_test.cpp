// zandel-cli --import and --export: the files they write, their messages and refusals.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/card_store.h"
#include "core/quiz_loader.h"
#include "tests/builder/builder_test_support.h"
#include "tests/builder/cli_runner.h"

namespace {

// Drives the command line program as a user would and checks exit status, standard output,
// standard error and the files left on disk. Each test starts with a fresh scratch folder holding
// an empty quiz folder named vocab, and the expected output names follow from that name:
// e_vocab.sqa, vocab.epub and vocab.FORMAT.txt. The import tests turn a deck into a quiz file, and
// one goes on to create a book from it and reads the merged cards back. The export tests go the
// other way, from quiz files to a deck. Refusals are tables of command lines, with the folder
// listed before and after each run.
class DeckExchangeCliTest : public ::testing::Test {
  protected:
    void SetUp() override {
        quizzes = folder / "vocab";
        MakeFolders(quizzes);
    }

    // Holds more than the quiz folder: decks and export targets put directly in here lie beside
    // the quiz folder, so they are not among its files, yet a listing from this root still shows
    // them.
    ScratchFolder folder;
    std::string quizzes;
};

// The cards of a quiz file as the viewer loads them.
std::vector<std::pair<std::string, std::string>> LoadedCards(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    EXPECT_NE(file, nullptr) << path;
    // An ASSERT macro returns without a value, so it cannot be used in this function. The check
    // above only records the failure, and this return keeps a null file from reaching the loader.
    if (file == nullptr)
        return {};
    LoadQuizFile(file, [](const char*) { return true; });
    std::vector<std::pair<std::string, std::string>> cards;
    // The loader leaves its cards in the global store. They are copied into strings here, so the
    // returned list does not change when another file is loaded.
    for (int i = 0; i < g_cardStore.count; ++i)
        cards.emplace_back(g_cardStore.questions[i], g_cardStore.answers[i]);
    return cards;
}

TEST_F(DeckExchangeCliTest, ImportsAnAnkiExportAndCreatesABookOfIt) {
    const std::string deck = TestDataPath("exchange/French_Verbs.txt");
    const CliRun run = RunCli({"--import", deck, quizzes}, "");
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(run.out, "Imported 6 cards to " + quizzes + "/French_Verbs.sqa.\n");
    EXPECT_EQ(run.err, "");
    // The title French::Verbs comes from the deck, while the file is named after French_Verbs.txt.
    // After the header and an empty password line each card takes exactly two lines, so a break
    // inside an answer has to stay as <br>. The last two cards share one answer and differ only in
    // which part of the question is bracketed.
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
    // Stops the test before the index below could run past the end of a shorter list.
    ASSERT_EQ(merged.size(), 6u);
    // Index 3 is the "#1 verb" card: its quotes, ampersand and UTF-8 letter must come through
    // import, create and loading unchanged.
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

TEST_F(DeckExchangeCliTest, ImportRefusesAndWritesNothing) {
    WriteBytes(folder / "taken.txt", "q\ta\n");
    WriteBytes(quizzes + "/taken.sqa", "QAU mine\n\nq\na\n");
    // In UTF-8 the byte E9 opens a three-byte sequence, but a tab follows it here, so the line
    // cannot be valid.
    WriteBytes(folder / "cp1252.txt", "caf\xE9\tcoffee\n");
    // Imported into vocab, this deck would become e_vocab.sqa, the name of that folder's merged
    // file.
    WriteBytes(folder / "e_vocab.txt", "q\ta\n");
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
             "\" is none of the formats read (Anki's notes in plain text, Mnemosyne's or "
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
    // The listings compare names only, so the bytes are read to show that the existing quiz file
    // was not overwritten.
    EXPECT_EQ(ReadBytes(quizzes + "/taken.sqa"), "QAU mine\n\nq\na\n");
}

// The folder read as a create reads it: each file's code page, the drill order, question
// first whatever the file's mark.
TEST_F(DeckExchangeCliTest, ExportsEachFormatFromCodePageSources) {
    WriteBytes(quizzes + "/a.sqa", QuizText("QA  a", "", {"caf\xE9", "coffee", "\"tea\"", ""}));
    // In an AQ file the answer comes first, so the export has to swap the lines to put Tokyo
    // second. The four bytes of the question are two kanji in CP932 but four separate characters
    // in 1252.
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
        // Both mnemosyne rows write to this same path, so the second run must replace the first
        // one's file. That is why three rows leave only two export files at the end.
        const std::string file = quizzes + "/vocab." + row.format + ".txt";
        CliSurroundings surroundings;
        surroundings.codePage = row.codePage;
        const CliRun run = RunCli({"--export", row.format, quizzes}, "", surroundings);
        ASSERT_EQ(run.exitStatus, 0) << run.err;
        // An exported card is one line, so the line feeds give the count: 2, 2 and 3. The message
        // below has the plural fixed, so a row with a single card would not match it.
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

TEST_F(DeckExchangeCliTest, ExportToAFileOfItsOwnAndTheCreatesRefusals) {
    WriteBytes(quizzes + "/a.sqa", QuizText("QAU a", "", {"q", "a"}));
    const std::string own = folder / "out.txt";
    const CliRun written = RunCli({"--export", "anki", quizzes, "--output", own}, "");
    ASSERT_EQ(written.exitStatus, 0) << written.err;
    EXPECT_EQ(written.out, "Exported 1 card to " + own + ".\n");
    const std::string text = ReadBytes(own);
    EXPECT_TRUE(text.starts_with("#separator:tab\n#html:true\n")) << text;
    // The tab after the answer shows that an Anki line goes on with at least one more column.
    EXPECT_NE(text.find("\nq\ta\t"), std::string::npos) << text;
    // With --output the file under the default name must not be written as well.
    EXPECT_FALSE(PathExists(quizzes + "/vocab.anki.txt"));

    const std::string empty = folder / "empty";
    MakeFolders(empty);
    // This has to come after the successful export above: from here on an export of this folder is
    // refused, which is why the later rows use another one.
    WriteBytes(quizzes + "/e_vocab.sqa", QuizText("QAU mine", "", {"q", "a"}));
    // A folder that a create and an export take as it is: where a row uses it, only the
    // refusal that the row is about can fail.
    const std::string good = folder / "good";
    MakeFolders(good);
    WriteBytes(good + "/a.sqa", QuizText("QAU a", "", {"q", "a"}));
    const std::string usage = "usage: zandel-cli FOLDER";
    // A folder without quiz files exits with 1, the other refusals with 2. The empty text in that
    // row is found in any output, so there only the status and the listing are compared.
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
    // Not created beforehand, so a run that went ahead in spite of its wrong arguments would show
    // up as a new file in the listing.
    const std::string out = folder / "out.txt";
    // The order of arguments matters: --export stands last in its row so that nothing after it can
    // be taken for the format. The row with two outputs gives them different names, so whichever
    // one was written would be noticed.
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
        // The usage text must open standard error, without the "zandel-cli: " prefix that the
        // import refusals carry.
        EXPECT_TRUE(run.err.starts_with("usage: zandel-cli FOLDER")) << run.err;
        EXPECT_EQ(FilesBelow(folder.path()), before);
    }
}

}  // namespace
