// zandel-cli --import and --export: the files they write, their messages and refusals.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "builder/exchange/import_command.h"
#include "core/card_store.h"
#include "core/quiz_loader.h"
#include "tests/builder/builder_test_support.h"
#include "tests/builder/cli_runner.h"
#include "tests/support/ordinary_user.h"

namespace {

// Gives each test a scratch folder with an empty folder "vocab" in it. Decks and outputs mostly go
// beside "vocab", so that a listing of it shows what a command added there.
class DeckExchangeCliTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The folder's name matters: the default names in the tests come from it, such as
        // vocab.epub, e_vocab.sqa and vocab.anki.txt. The `/` of the scratch folder gives a path
        // as text and binds before `+`, which the expected messages rely on.
        quizzes = folder / "vocab";
        MakeFolders(quizzes);
    }

    ScratchFolder folder;
    std::string quizzes;
};

// The cards of a quiz file as the viewer loads them.
std::vector<std::pair<std::string, std::string>> LoadedCards(const std::string& path) {
    const LoadedQuizFile loaded = LoadQuizFileAt(path);
    // Only a failed read is reported here, and by EXPECT, since ASSERT needs a function that
    // returns void. Callers have to check the number of cards before they index them.
    EXPECT_NE(loaded.result, LoadResult::kReadFailed) << path;
    std::vector<std::pair<std::string, std::string>> cards;
    for (const Card& card : loaded.cards)
        cards.emplace_back(card.question, card.answer);
    return cards;
}

// Runs the whole way from a deck file to a book: the import writes a quiz file, a create on the
// same folder merges it, and the merged file is loaded again.
TEST_F(DeckExchangeCliTest, ImportsAnAnkiExportAndCreatesABookOfIt) {
    const std::string deck = TestDataPath("exchange/French_Verbs.txt");
    const CliRun run = RunCli({"--import", deck, quizzes}, "");
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    // The summary comes first, then what was dropped from the deck as a whole, then the losses of
    // single lines as FILE:LINE:, with the line counted in the deck file.
    EXPECT_EQ(run.out, "Imported 6 cards to " + quizzes +
                           "/French_Verbs.sqa.\nTags dropped: 3 notes had tags, which a quiz file "
                           "does not hold.\n" +
                           deck +
                           ":8: 1 tab in the answer made a space: a card text is one line without "
                           "tabs\n");
    EXPECT_EQ(run.err, "");
    // A quiz file is a header line, an empty line, then question and answer on alternate lines.
    // The header's title is the deck's own name with its "::", while the file is named after the
    // deck file. The last two cards share one answer and hide a different part of it each, one
    // with a hint and one without.
    EXPECT_EQ(ReadBytes(quizzes + "/French_Verbs.sqa"),
              "QAU+French::Verbs\n\n"
              "manger\nto eat\n"
              "le \"bon\" mot\nthe right word\n"
              "<b>aller</b>\nto go<br>(irregular)<br>see the table\n"
              "#1 verb\n\"\xC3\xAAtre\" & avoir\n"
              "[\xE2\x80\xA6] ici, tu es l\xC3\xA0.\nJe suis ici, tu es l\xC3\xA0.\n"
              "Je suis ici, [second person] l\xC3\xA0.\nJe suis ici, tu es l\xC3\xA0.\n");

    const CliRun create = RunCli({quizzes}, "");
    ASSERT_EQ(create.exitStatus, 0) << create.err;
    // Compares the first line only, line break included. Output without a line break would give
    // npos + 1 = 0, so an empty text, and fail.
    EXPECT_EQ(create.out.substr(0, create.out.find('\n') + 1), "Created.\n");
    EXPECT_TRUE(PathExists(quizzes + "/vocab.epub"));
    // The create writes the merged quiz file beside its sources, under the folder's name with "e_"
    // before it.
    const auto merged = LoadedCards(quizzes + "/e_vocab.sqa");
    ASSERT_EQ(merged.size(), 6u);
    // Index 3 is the card "#1 verb": its quotes, its accented letter and its bare `&` must come
    // through both the import and the merge unchanged.
    EXPECT_EQ(merged[3].second, "\"\xC3\xAAtre\" & avoir");
}

// A cut card still counts as imported and a card left out does not: three lines give two cards and
// two messages.
TEST_F(DeckExchangeCliTest, ImportReportsEveryLossByFileAndLine) {
    const std::string deck = folder / "long deck.tsv";
    WriteBytes(deck, "q\t" + std::string(300, 'x') + "\n\t\nfine\tcard\n");
    const CliRun run = RunCli({"--import", deck, quizzes}, "");
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    // The message quotes what was lost, not what was kept: 300 - 255 = 45 bytes are left out, of
    // which it shows the first 40 and then "...".
    EXPECT_EQ(run.out, "Imported 2 cards to " + quizzes + "/long deck.sqa.\n" + deck +
                           ":1: answer of 300 bytes cut to 255: \"" + std::string(40, 'x') +
                           "...\" left out\n" + deck +
                           ":2: card left out: its question and answer are empty\n");
    // The title is the file's name when the deck names none.
    EXPECT_TRUE(ReadBytes(quizzes + "/long deck.sqa").starts_with("QAU+long deck\n\nq\n"));
}

// A name with a line break shows as \x0A, as the check shows it, so that every
// FILE:LINE: line stays one line for the editors that read them.
TEST_F(DeckExchangeCliTest, MessagesShowNamesOnOneLine) {
    // The deck's name has a real line break on disk. Only the messages escape it, so the expected
    // texts hold a backslash and "x0A" while the file names read below keep the break.
    const std::string deck = folder / "two\nlines.tsv";
    WriteBytes(deck, "q\ta\n\t\n");
    const CliRun import = RunCli({"--import", deck, quizzes}, "");
    ASSERT_EQ(import.exitStatus, 0) << import.err;
    EXPECT_EQ(import.out, "Imported 1 card to " + quizzes + "/two\\x0Alines.sqa.\n" +
                              folder / "two\\x0Alines.tsv" +
                              ":2: card left out: its question and answer are empty\n");
    // The quiz file keeps the break in its name, but its title has a space there, as the header
    // has to stay one line.
    EXPECT_EQ(ReadBytes(quizzes + "/two\nlines.sqa"), "QAU+two lines\n\nq\na\n");

    // Adds a second quiz file whose only card has an empty answer. The one card that the export
    // counts is therefore the card imported above.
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
    // Neither "new" nor "nested" exists, so the import has to make both levels.
    const std::string target = folder / "new/nested";
    const CliRun run = RunCli({"--import", deck, target}, "");
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(run.out, "Imported 1 card to " + target + "/deck.sqa.\n");
    EXPECT_EQ(ReadBytes(target + "/deck.sqa"), "QAU+deck\n\nq\na\n");
}

// Files in the forms that Anki's own code writes and reads: a notes export with its guid,
// note type, deck and tags columns in the order of rslib's csv/export.rs, and a file
// without headers that starts with a comment line, like Anki's own test files.
TEST_F(DeckExchangeCliTest, ImportsAnkisTextFilesAsAnkiReadsThem) {
    // The first deck names two decks and so gives two quiz files, named after the decks. The
    // second names none and gives one file named after the deck file.
    const struct {
        const char* deck;
        // QUIZZES stands for the target folder and DECK for the deck's path, neither of which is
        // known before the test runs.
        std::string message;
        // Each quiz file's name and its whole text. The cards add up to the message: 3 + 3 in the
        // first row, 5 in the second, where a note with an empty answer is still a card.
        std::vector<std::pair<std::string, std::string>> files;
    } rows[] = {
        {"anki-notes-export.txt",
         "Imported 6 cards to 2 quiz files: QUIZZES/Languages - German.sqa (3 cards), "
         "QUIZZES/Geography.sqa (3 cards).\n"
         "Decks split into files: 2 decks, one quiz file each, as a quiz file has no decks.\n"
         "Tags dropped: 1 note had tags, which a quiz file does not hold.\n"
         "Reverse cards added: 1 card, each asking for a note's front from its back.\n",
         {{"Languages - German.sqa",
           "QAU+Languages::German\n\nHund\ndog\ndog\nHund\n<b>Katze</b>\ncat<br>(die)\n"},
          {"Geography.sqa",
           "QAU+Geography\n\n[\xE2\x80\xA6] is in France\nParis is in France\n"
           "Paris is in [\xE2\x80\xA6]\nParis is in France\n{{c1::Rome}} typed\nas typed\n"}}},
        {"anki-two-fields.txt",
         "Imported 5 cards to QUIZZES/anki-two-fields.sqa.\n"
         "Fields beyond the second dropped: 1 note had text in a third field or further.\n"
         "DECK:7: card left out: its question is empty\n"
         "DECK:8: line left out: it starts with '#', and Anki reads it as a comment\n",
         {{"anki-two-fields.sqa",
           "QAU+anki-two-fields\n\nessen\nto eat\ntrinken\nto drink\nzu viele\ntoo many\n"
           "nicht, genug, felder\n\nspielen\n\n"}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.deck);
        const std::string deck = TestDataPath(std::string("exchange/") + row.deck);
        // A folder for each row, made by the import itself, keeps the rows' quiz files apart.
        const std::string into = quizzes + "/" + row.deck;
        const CliRun run = RunCli({"--import", deck, into}, "");
        ASSERT_EQ(run.exitStatus, 0) << run.err;
        std::string message = row.message;
        // Each search starts again at the front, so the loop ends only if the path put in does not
        // hold the word QUIZZES itself.
        for (std::size_t at = message.find("QUIZZES"); at != std::string::npos;
             at = message.find("QUIZZES"))
            message.replace(at, 7, into);
        // Searches with the colon but replaces only the four letters, so that the colon before the
        // line number stays.
        for (std::size_t at = message.find("DECK:"); at != std::string::npos;
             at = message.find("DECK:"))
            message.replace(at, 4, deck);
        EXPECT_EQ(run.out, message);
        for (const auto& [file, text] : row.files)
            EXPECT_EQ(ReadBytes(into + "/" + file), text) << file;
    }
}

// Quizlet's export, told by --quizlet or by its name, with the separators its export
// offers: the texts as typed.
TEST_F(DeckExchangeCliTest, ImportsQuizletsExportWithItsSeparators) {
    // The semicolon after the last row ends it and starts no third one: two cards are expected.
    WriteBytes(folder / "words.txt", "cat\tKatze;<b>dog</b>\tHund & Katze;");
    WriteBytes(folder / "words.quizlet.txt", "cat\tKatze\n");
    // No --quizlet here and nothing in the file's name: the row separator alone has the deck read
    // as Quizlet's.
    const CliRun rows =
        RunCli({"--import", folder / "words.txt", quizzes, "--row-separator", "semicolon"}, "");
    ASSERT_EQ(rows.exitStatus, 0) << rows.err;
    EXPECT_EQ(rows.out, "Imported 2 cards to " + quizzes + "/words.sqa.\n");
    // Quizlet's texts are plain, so a typed `<` is written as &lt; and does not become a tag in
    // the quiz file. The `>` and the `&` stay as they are.
    EXPECT_EQ(ReadBytes(quizzes + "/words.sqa"),
              "QAU+words\n\ncat\nKatze\n&lt;b>dog&lt;/b>\nHund & Katze\n");
    // The ".quizlet" in the name chooses the format and is not part of the title or of the quiz
    // file's name. That makes words.sqa again, so this import needs a folder of its own.
    const CliRun named = RunCli({"--import", folder / "words.quizlet.txt", quizzes + "/q"}, "");
    ASSERT_EQ(named.exitStatus, 0) << named.err;
    EXPECT_EQ(ReadBytes(quizzes + "/q/words.sqa"), "QAU+words\n\ncat\nKatze\n");
    // The file has tabs but no comma, so with this separator no row splits into two sides, and the
    // import refuses rather than make cards with one side.
    const CliRun refused = RunCli({"--import", folder / "words.txt", quizzes + "/r", "--quizlet",
                                   "--term-separator", "comma"},
                                  "");
    EXPECT_EQ(refused.exitStatus, 2);
    EXPECT_EQ(refused.err, "zandel-cli: \"" + folder / "words.txt" +
                               "\" cannot be read as Quizlet's export: no row holds a term and a "
                               "definition with the term separator between them. Nothing was "
                               "written.\n");
}

// A second import of an edited deck replaces what the first one wrote, and says what
// changed; a file that an import of another deck wrote is not replaced.
TEST_F(DeckExchangeCliTest, ReplaceUpdatesTheQuizFileOfAnEarlierImport) {
    const std::string deck = folder / "verbs.txt";
    // The deck's title is "Verbs" but its file is verbs.txt: the quiz file takes its name from the
    // file and its header from the title, and a replacement needs both to match.
    WriteBytes(deck, "#deck:Verbs\nkeep\tsame\nchange\tbefore\nremove\tgone\n");
    ASSERT_EQ(RunCli({"--import", deck, quizzes}, "").exitStatus, 0);
    WriteBytes(deck, "#deck:Verbs\nadded\tnew\nkeep\tsame\nchange\tafter\n");
    // Without --replace even this deck's own quiz file stays, and the refusal has to name the
    // option that would allow it.
    const CliRun refused = RunCli({"--import", deck, quizzes}, "");
    EXPECT_EQ(refused.exitStatus, 2);
    EXPECT_NE(refused.err.find("with --replace"), std::string::npos) << refused.err;

    const CliRun run = RunCli({"--import", deck, quizzes, "--replace"}, "");
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    // Cards are matched by question: "added" is new, "change" has another answer and "remove" is
    // gone. "keep" has only moved down a line and is counted nowhere.
    EXPECT_EQ(run.out, "Imported 3 cards to " + quizzes +
                           "/verbs.sqa.\nReplaced 1 quiz file of an earlier import of this deck: "
                           "1 card added, 1 changed, 1 removed.\n");
    // The cards stand in the order of the new deck; the old order is not kept.
    EXPECT_EQ(ReadBytes(quizzes + "/verbs.sqa"),
              "QAU+Verbs\n\nadded\nnew\nkeep\nsame\nchange\nafter\n");

    // The same file name, from a deck of another title: not this deck's file.
    WriteBytes(deck, "#deck:Nouns\nq\ta\n");
    // The file on disk starts with "QAU+Verbs" and this deck's title is "Nouns", so --replace does
    // not apply to it.
    const CliRun other = RunCli({"--import", deck, quizzes, "--replace"}, "");
    EXPECT_EQ(other.exitStatus, 2);
    EXPECT_NE(other.err.find("it is not replaced"), std::string::npos) << other.err;
    EXPECT_EQ(ReadBytes(quizzes + "/verbs.sqa"),
              "QAU+Verbs\n\nadded\nnew\nkeep\nsame\nchange\nafter\n");
}

// An earlier import's quiz file that belongs to another user is theirs: --replace leaves it.
TEST_F(DeckExchangeCliTest, ReplaceLeavesAnotherUsersQuizFile) {
    // The quiz file has to belong to someone other than the user who imports, which takes root to
    // write it and an ordinary user to run the import.
    if (geteuid() != 0)
        GTEST_SKIP() << "only root can make a file of another user here";
    const std::string shared = folder / "shared";
    MakeFolders(shared);
    // The modes take every other obstacle away: the user can pass through the scratch folder and
    // write in "shared", where the system would let them put a new file over root's. Only the
    // check of the owner is left to refuse.
    ASSERT_EQ(chmod(folder.path().c_str(), 0755), 0);
    ASSERT_EQ(chmod(shared.c_str(), 0777), 0);
    WriteBytes(shared + "/verbs.txt", "#deck:Verbs\nq\tnew\n");
    // The header matches the deck's title, so this file would be replaced if it were the user's
    // own.
    WriteBytes(shared + "/verbs.sqa", "QAU+Verbs\n\nq\nold\n");
    // Calls the import's function directly and not through the command line, so the reason comes
    // without "zandel-cli: " before it.
    const std::string refusal = AsAnOrdinaryUser([&] {
        return RunImportCommand("/", shared + "/verbs.txt", shared, {.replace = true}).reason();
    });
    EXPECT_EQ(refusal, "\"" + shared +
                           "/verbs.sqa\" exists already and belongs to another user: it is not "
                           "replaced. Nothing was written.");
    EXPECT_EQ(ReadBytes(shared + "/verbs.sqa"), "QAU+Verbs\n\nq\nold\n");
}

// Sets up one obstacle for each row, then runs the rows on the same folder. That works because
// each refusal leaves the folder as it was.
TEST_F(DeckExchangeCliTest, ImportRefusesAndWritesNothing) {
    WriteBytes(folder / "taken.txt", "q\ta\n");
    // "QAU " without the plus sign is the header of a file that no import wrote, so this one is
    // refused with --replace as well as without.
    WriteBytes(quizzes + "/taken.sqa", "QAU mine\n\nq\na\n");
    // \xE9 followed by a tab is not valid UTF-8, and the message has to name that byte and its
    // line.
    WriteBytes(folder / "cp1252.txt", "caf\xE9\tcoffee\n");
    // For a folder named "vocab" this deck would become e_vocab.sqa, the name under which a create
    // writes its merged file.
    WriteBytes(folder / "e_vocab.txt", "q\ta\n");
    // Neither line gives a card: the first has only an image as its question and the second is
    // empty on both sides. The refusal lists the reason for each.
    WriteBytes(folder / "images.txt", "<img src=\"a.png\">\tcat\n\t\n");
    // A deck is read up to 64 MiB: one of that size is read (and is no format), one byte
    // more is refused for its size.
    constexpr std::size_t kDeckLimit = 64 * 1024 * 1024;
    // One repeated letter has no tab and no header line, so the file at the limit passes the check
    // of its size and fails at the format. The two messages show on which side of the limit each
    // file fell.
    WriteBytes(folder / "at-limit.txt", std::string(kDeckLimit, 'a'));
    WriteBytes(folder / "past-limit.txt", std::string(kDeckLimit + 1, 'a'));
    // Opening a FIFO to read waits until something opens it to write, and nothing does here: an
    // import that opened it would hang the test.
    ASSERT_EQ(mkfifo((folder / "pipe.txt").c_str(), 0644), 0);
    // Shared by the rows whose file is read in full and is still no deck. The row for text that is
    // not UTF-8 has a reason of its own after the same opening.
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
         "\"" + quizzes +
             "/taken.sqa\" exists already: with --replace, an import replaces the quiz files "
             "that an earlier import of the same deck wrote. Nothing was written.\n"},
        {"the quiz file exists, and no import wrote it",
         {"--import", folder / "taken.txt", quizzes, "--replace"},
         "\"" + quizzes +
             "/taken.sqa\" exists already, and it is no quiz file that an import of this deck "
             "wrote (its header line does not start \"QAU+\" and the deck's title, or it has a "
             "password): it is not replaced. Nothing was written.\n"},
        {"a deck of which no card can be taken",
         {"--import", folder / "images.txt", quizzes},
         "\"" + folder / "images.txt" +
             "\" holds no card that a quiz file can take. Nothing was written.\n" +
             folder / "images.txt" +
             ":1: card left out: its question is only an image or a sound, and a quiz file "
             "holds text\n" +
             folder / "images.txt" + ":2: card left out: its question and answer are empty\n"},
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
        // The listing is taken again for every row, so a file that a refused import left behind is
        // blamed on the right row.
        const std::vector<std::string> before = FilesBelow(folder.path());
        const CliRun run = RunCli(row.arguments, "");
        EXPECT_EQ(run.exitStatus, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "zandel-cli: " + row.err);
        EXPECT_EQ(FilesBelow(folder.path()), before);
    }
    // The listings compare names only, so the contents of the file in the way are checked here.
    EXPECT_EQ(ReadBytes(quizzes + "/taken.sqa"), "QAU mine\n\nq\na\n");
}

// The folder read as a create reads it: each file's code page, the drill order, question
// first whatever the file's mark.
TEST_F(DeckExchangeCliTest, ExportsEachFormatFromCodePageSources) {
    WriteBytes(quizzes + "/a.sqa", QuizText("QA  a", "", {"caf\xE9", "coffee", "\"tea\"", ""}));
    // "AQ" puts the answer first, so Tokyo is the answer and the four bytes after it are the
    // question. They are two characters in CP932 and four in 1252, which is why the expected texts
    // differ by code page.
    WriteBytes(quizzes + "/b.sqa", QuizText("AQ  b", "", {"Tokyo", "\x93\xFA\x96\x7B"}));
    const struct {
        const char* format;
        const char* codePage;
        // In CP932, \xE9 begins a character of two bytes and nothing follows it, so it becomes
        // U+FFFD (\xEF\xBF\xBD), while 1252 reads it as an accented e.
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
        // The default name is the folder's name, the format and ".txt", inside the exported
        // folder. The second Mnemosyne row therefore writes over the first one's file.
        const std::string file = quizzes + "/vocab." + row.format + ".txt";
        CliSurroundings surroundings;
        surroundings.codePage = row.codePage;
        const CliRun run = RunCli({"--export", row.format, quizzes}, "", surroundings);
        ASSERT_EQ(run.exitStatus, 0) << run.err;
        // Each card is one line in these formats, so the line breaks count the cards: 2 in the
        // Mnemosyne rows and 3 in Quizlet's.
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
    // The byte \xE9 has to reach the page as UTF-8, although this test sets no code page.
    WriteBytes(quizzes + "/a.sqa", QuizText("QA  a", "", {"caf\xE9", "coffee", "\"tea\"", ""}));
    WriteBytes(quizzes + "/b.sqa", QuizText("AQ  b", "", {"Tokyo", "<b>bold</b>"}));
    const std::string file = quizzes + "/vocab.study.html";
    const CliRun run = RunCli({"--export", "study", quizzes}, "");
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(run.out, "Exported 3 cards to " + file + ".\n");
    const std::string page = ReadBytes(file);
    EXPECT_NE(page.find("<title>vocab</title>"), std::string::npos);
    // Stops at the start of the identifier: its value is not part of what this test holds fixed.
    EXPECT_NE(page.find("\"count\":3,\"textsId\":\"urn:uuid:"), std::string::npos);
    // All sides stand in one text with \x7F between them, question before answer. The empty answer
    // to "tea" therefore shows as two \x7F in a row, and the "AQ" file's second line comes before
    // its first. The literal is split before "coffee" because the hex escape would take the "c" as
    // a digit.
    EXPECT_TRUE(
        page.ends_with("<script type=\"text/plain\" id=\"deck-texts\">caf\xC3\xA9\x7F"
                       "coffee\x7F\"tea\"\x7F\x7F"
                       "<b>bold</b>\x7FTokyo</script>\n</body>\n</html>\n"));
    EXPECT_EQ(FilesBelow(quizzes),
              (std::vector<std::string>{"a.sqa", "b.sqa", "vocab.study.html"}));
}

TEST_F(DeckExchangeCliTest, ExportToAFileOfItsOwnAndTheCreatesRefusals) {
    WriteBytes(quizzes + "/a.sqa", QuizText("QAU a", "", {"q", "a"}));
    const std::string own = folder / "out.txt";
    // This export has to run before e_vocab.sqa is written below, which makes every later export
    // of this folder fail.
    const CliRun written = RunCli({"--export", "anki", quizzes, "--output", own}, "");
    ASSERT_EQ(written.exitStatus, 0) << written.err;
    EXPECT_EQ(written.out, "Exported 1 card to " + own + ".\n");
    const std::string text = ReadBytes(own);
    EXPECT_TRUE(text.starts_with("#separator:tab\n#html:true\n")) << text;
    // Looks for the card as a whole line with a further column after its answer, without fixing
    // what that column holds.
    EXPECT_NE(text.find("\nq\ta\t"), std::string::npos) << text;
    // With --output, the default name must not be written as well.
    EXPECT_FALSE(PathExists(quizzes + "/vocab.anki.txt"));

    const std::string empty = folder / "empty";
    MakeFolders(empty);
    // Takes the name of the merged quiz file with a header that the builder did not write, which
    // an export refuses just as a create does.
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
        // 1 means that the folder holds no quiz file to work on, 2 that the command or its target
        // was refused.
        int exitStatus;
        // An empty text is found in any output, so the rows that leave it empty check only the
        // exit status and the files.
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
    // Both the folder and the deck are usable, so a command line that was accepted by mistake
    // would write a file, and the listing would show it.
    const std::string good = folder / "good";
    MakeFolders(good);
    WriteBytes(good + "/a.sqa", QuizText("QAU a", "", {"q", "a"}));
    const std::string deck = folder / "deck.txt";
    WriteBytes(deck, "q\ta\n");
    const std::string out = folder / "out.txt";
    // The rows fall into three kinds: an option without a usable value, an option or operand given
    // too often, and options that belong to another command.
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
        {"--replace for an export", {"--export", "anki", good, "--replace"}},
        {"--quizlet for a create", {good, "--quizlet"}},
        {"a row separator without its text", {"--import", deck, good, "--row-separator"}},
        {"an empty term separator", {"--import", deck, good, "--term-separator", ""}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::vector<std::string> before = FilesBelow(folder.path());
        const CliRun run = RunCli(row.arguments, "");
        EXPECT_EQ(run.exitStatus, 2) << run.out << run.err;
        // Even the usage goes to standard error, so a refused command never puts text where a pipe
        // expects a deck.
        EXPECT_EQ(run.out, "");
        // An unknown option, format or a missing operand is named on a line of its own
        // before the usage.
        const std::string usage =
            run.err.substr(run.err.starts_with("zandel-cli: ") ? run.err.find('\n') + 1 : 0);
        // With "zandel-cli: ...\nusage: ...", the text is cut after the first line break; without
        // such a line it is compared from its start.
        EXPECT_TRUE(usage.starts_with("usage: zandel-cli FOLDER")) << run.err;
        EXPECT_EQ(FilesBelow(folder.path()), before);
    }
}

// --output writes only to a regular file or a new name ("-": standard output), and refuses
// anything else before it reads the folder: replacing a device, a FIFO, a socket, a
// folder or a symbolic link would destroy what no export wrote.
TEST_F(DeckExchangeCliTest, OutputReplacesNothingButARegularFile) {
    // One quiz file that can be exported, for the runs further down that have to succeed. The
    // table of refusals does not use it.
    WriteBytes(quizzes + "/a.sqa", QuizText("QAU a", "", {"q", "a"}));
    const std::string fifo = folder / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    const std::string target = folder / "target.txt";
    WriteBytes(target, "mine");
    const std::string link = folder / "link.txt";
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    // A check that follows links would find nothing at this name and take it for a new file, so
    // the link itself has to be looked at.
    const std::string dangling = folder / "dangling.txt";
    ASSERT_EQ(symlink((folder / "nowhere").c_str(), dangling.c_str()), 0);
    // Exporting this folder would fail with another message. Getting the one about the output
    // shows that the output is checked first.
    const std::string missing = folder / "no such folder";

    // The kind comes with its article, "a FIFO" or "a device", as the message puts it straight
    // after "is".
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
    // Every refusal is tried with each of these formats, text and package alike: 4 formats times 6
    // rows make 24 runs.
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
    // lstat looks at the name itself. With stat, a link would pass for the file it points to, and
    // a link replaced by a regular file would go unnoticed.
    struct stat status {};
    ASSERT_EQ(lstat("/dev/null", &status), 0);
    EXPECT_TRUE(S_ISCHR(status.st_mode)) << "/dev/null is a device still";
    ASSERT_EQ(lstat(fifo.c_str(), &status), 0);
    EXPECT_TRUE(S_ISFIFO(status.st_mode));
    ASSERT_EQ(lstat(link.c_str(), &status), 0);
    EXPECT_TRUE(S_ISLNK(status.st_mode));
    // The link is still there, and nothing was written through it either.
    EXPECT_EQ(ReadBytes(target), "mine");

    // The default name is held to the same rule: a link planted there stays.
    const std::string planted = quizzes + "/vocab.anki.txt";
    // The link stands at the name that an export to Anki's text format picks by itself, so the
    // user never named it. The refusal has the same wording as for --output.
    ASSERT_EQ(symlink(target.c_str(), planted.c_str()), 0);
    const CliRun defaultName = RunCli({"--export", "anki", quizzes}, "");
    EXPECT_EQ(defaultName.exitStatus, 2);
    EXPECT_EQ(defaultName.err, refusal(planted, "a symbolic link"));
    ASSERT_EQ(lstat(planted.c_str(), &status), 0);
    EXPECT_TRUE(S_ISLNK(status.st_mode));
    EXPECT_EQ(ReadBytes(target), "mine");
    ASSERT_EQ(unlink(planted.c_str()), 0);

    // Another user's file in a folder of the user's own, which the user may not write: left
    // as it is, and the user's export is not put in its place.
    if (geteuid() == 0) {
        // Lets the ordinary user pass through the scratch folder. Otherwise the export could fail
        // before it came to the file in question.
        ASSERT_EQ(chmod(folder.path().c_str(), 0755), 0);
        const std::string own = folder / "own";
        MakeFolders(own);
        // In a folder of their own, a user may remove or rename over any file, whoever owns it.
        // The system would allow the replacement, so the export itself has to look at the file's
        // permissions.
        ASSERT_EQ(chown(own.c_str(), 65534, 65534), 0);
        const std::string theirs = own + "/theirs.txt";
        // Written while the test is root, so the file is root's. Mode 0644 then lets the ordinary
        // user read it but not write it.
        WriteBytes(theirs, "root's");
        ASSERT_EQ(chmod(theirs.c_str(), 0644), 0);
        CliSurroundings ordinary;
        ordinary.asOrdinaryUser = true;
        const CliRun run =
            RunCli({"--export", "quizlet", missing, "--output", theirs}, "", ordinary);
        EXPECT_EQ(run.exitStatus, 2);
        EXPECT_EQ(run.err, "zandel-cli: The export file \"" + theirs +
                               "\" is a file of another user (root) that this user may not "
                               "write: an export replaces only a file it could write in place. "
                               "Name a file of your own, a new file or \"-\" for standard "
                               "output. Nothing was written.\n");
        EXPECT_EQ(ReadBytes(theirs), "root's");
        ASSERT_EQ(lstat(theirs.c_str(), &status), 0);
        // The same bytes could also come from a new file, so the owner is checked too: it must
        // still be root, user 0.
        EXPECT_EQ(status.st_uid, 0u);
        // No half-written or temporary file may be left beside it.
        EXPECT_EQ(FilesBelow(own), std::vector<std::string>{"theirs.txt"});
    }

    // "-": the file on standard output, the message on standard error.
    const CliRun piped = RunCli({"--export", "quizlet", quizzes, "--output", "-"}, "");
    EXPECT_EQ(piped.exitStatus, 0) << piped.err;
    EXPECT_EQ(piped.out, "q\ta\n");
    EXPECT_EQ(piped.err, "Exported 1 card to standard output.\n");

    // A relative name is read from the start directory, as the folder is; a regular file
    // there is replaced.
    WriteBytes(folder / "old.txt", "old");
    // Both "vocab" and "old.txt" are found only if the command starts from this directory.
    CliSurroundings inFolder;
    inFolder.workingDirectory = folder.path();
    const CliRun relative =
        RunCli({"--export", "quizlet", "vocab", "--output", "old.txt"}, "", inFolder);
    EXPECT_EQ(relative.exitStatus, 0) << relative.err;
    // The message shows the name as it was given, not the full path.
    EXPECT_EQ(relative.out, "Exported 1 card to old.txt.\n");
    EXPECT_EQ(ReadBytes(folder / "old.txt"), "q\ta\n");
}

// The package by its default name, with the messages of the other formats.
TEST_F(DeckExchangeCliTest, ExportsAnAnkiPackageBesideTheSources) {
    // The second card has an answer but no question. Its question's line is 5: the header, an
    // empty line and the two lines of the first card come before it.
    WriteBytes(quizzes + "/a.sqa", QuizText("QAU a", "", {"q", "a", "", "lost"}));
    CliSurroundings surroundings;
    // A package holds times, so its bytes would differ from run to run. With this variable set,
    // two exports of the same cards have to be equal byte for byte.
    surroundings.environment = {{"SOURCE_DATE_EPOCH", "1700000000"}};
    const CliRun run = RunCli({"--export", "apkg", quizzes}, "", surroundings);
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(run.out, "Exported 1 card to " + quizzes + "/vocab.apkg.\n" + quizzes +
                           "/a.sqa:5: card left out: Anki cannot import an empty question\n");
    const std::string first = ReadBytes(quizzes + "/vocab.apkg");
    // These four bytes begin a zip's first entry, which shows that the package is a zip without
    // reading it.
    EXPECT_TRUE(first.starts_with("PK\x03\x04"));
    // Runs on the folder that now holds the first package: the second export has to replace it and
    // must not take it for a source.
    ASSERT_EQ(RunCli({"--export", "apkg", quizzes}, "", surroundings).exitStatus, 0);
    EXPECT_EQ(ReadBytes(quizzes + "/vocab.apkg"), first) << "the same bytes again";
    EXPECT_EQ(FilesBelow(quizzes), (std::vector<std::string>{"a.sqa", "vocab.apkg"}));
}

}  // namespace
