// The export command names the decks it writes after the quizzes' own title and carries the
// folder's languages where the other program has a place for them.
#include "builder/exchange/export_command.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/builder/book_reading.h"
#include "tests/builder/builder_test_support.h"

namespace {

// Deleter for the unique_ptr in DecksOfPackage: the connection is closed when that pointer goes
// out of scope, after the result has been copied out.
struct DatabaseCloser {
    void operator()(sqlite3* database) const { sqlite3_close(database); }
};

// The decks JSON of the collection in the package at `package`.
std::string DecksOfPackage(const std::string& package, const std::string& scratch) {
    for (const ArchiveEntry& entry : ReadArchive(package)) {
        if (entry.name != "collection.anki2")
            continue;
        // SQLite opens a database by path, so the archive entry is written out as a file first.
        // Each row of the test overwrites the same scratch file.
        const std::string file = scratch + "/collection.anki2";
        WriteBytes(file, entry.bytes);
        sqlite3* opened = nullptr;
        if (sqlite3_open_v2(file.c_str(), &opened, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
            return {};
        const std::unique_ptr<sqlite3, DatabaseCloser> database(opened);
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(opened, "SELECT decks FROM col", -1, &statement, nullptr);
        std::string decks;
        // The text belongs to the statement and is gone once it is finalized, so it is copied into
        // `decks` here. If the query cannot be prepared or gives no row, `decks` stays empty and
        // the caller's searches fail.
        if (statement != nullptr && sqlite3_step(statement) == SQLITE_ROW)
            decks = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        // Must come before the return closes the connection: sqlite3_close refuses to close while
        // a statement is still open.
        sqlite3_finalize(statement);
        return decks;
    }
    return {};
}

TEST(ExportCommandTest, DecksTakeTheQuizzesTitleAndTheFoldersLanguages) {
    const struct {
        const char* name;
        std::string header;
        std::string languages;              // the settings file; empty: none
        std::string deckLine;               // of the Anki text file
        std::vector<std::string> deckJson;  // in the package's decks
    } cases[] = {
        {"the quiz's title and both languages",
         "QAU Capitals of Europe",
         "questions: fr\nanswers: en\n",
         "#deck:Capitals of Europe\n",
         {"\"name\": \"Capitals of Europe\", \"usn\": 0",
          "\"desc\": \"Questions in fr, answers in en.\""}},
        {"the answers' language alone",
         "QAU x",
         "answers: ja\n",
         "#deck:x\n",
         {"\"desc\": \"Answers in ja.\""}},
        {"no title: the folder's name, and no description",
         "QAU ",
         "",
         "#deck:set\n",
         {"\"name\": \"set\", \"usn\": 0", "\"desc\": \"\""}},
    };
    ScratchFolder scratch;
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const std::string folder = scratch / "set";
        // The rows share one folder path. Without this, the last row, which writes no settings
        // file, would still find "answers: ja" from the row before and get a description.
        std::filesystem::remove_all(folder);
        MakeFolders(folder);
        WriteBytes(folder + "/a.sqa", QuizText(row.header, "", {"le chat", "the cat"}));
        if (!row.languages.empty())
            WriteBytes(folder + "/sqa-languages.txt", row.languages);

        const ExportResult text = RunExportCommand({{}, folder, {}}, ExportFormat::kAnki, "");
        ASSERT_EQ(text.outcome, CreateOutcome::kCreated) << text.message;
        // The expected line ends in its line feed, so "#deck:x" cannot match a longer name that
        // starts with x. The file itself is named after the folder, "set", even where the deck
        // takes the quiz's title.
        EXPECT_NE(ReadBytes(folder + "/set.anki.txt").find(row.deckLine), std::string::npos)
            << ReadBytes(folder + "/set.anki.txt");
        const ExportResult package = RunExportCommand({{}, folder, {}}, ExportFormat::kApkg, "");
        ASSERT_EQ(package.outcome, CreateOutcome::kCreated) << package.message;
        const std::string decks = DecksOfPackage(folder + "/set.apkg", scratch.path());
        // The parts are searched as plain text, so the spacing and the order of the keys count
        // too: "usn" has to follow right after "name".
        for (const std::string& part : row.deckJson)
            EXPECT_NE(decks.find(part), std::string::npos) << part << "\n" << decks;
    }
}

}  // namespace
