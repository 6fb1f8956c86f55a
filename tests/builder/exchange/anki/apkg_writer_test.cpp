// The package (.apkg) read back with SQLite.
#include "builder/exchange/anki/apkg_writer.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "builder/exchange/anki/anki_rules.h"
#include "builder/exchange/deck_format.h"
#include "tests/builder/book_reading.h"
#include "tests/support/file_bytes.h"
#include "tests/support/scratch_folder.h"

namespace {

// Lets the unique_ptr below close the connection. sqlite3_close refuses while a statement is still
// open, so each statement has to be finalized before the database is reset or destroyed.
struct CloseDatabase {
    void operator()(sqlite3* database) const { sqlite3_close(database); }
};
using Database = std::unique_ptr<sqlite3, CloseDatabase>;

// Every row of a query, each column as text ("NULL" for none).
std::vector<std::vector<std::string>> Query(sqlite3* database, const std::string& sql) {
    std::vector<std::vector<std::string>> rows;
    sqlite3_stmt* statement = nullptr;
    // A failed prepare leaves the statement null; the loop is then skipped, finalizing null does
    // nothing, and the caller gets no rows. EXPECT is used because ASSERT cannot stand in a
    // function that returns a value.
    EXPECT_EQ(sqlite3_prepare_v2(database, sql.c_str(), -1, &statement, nullptr), SQLITE_OK)
        << sql << ": " << sqlite3_errmsg(database);
    while (statement != nullptr && sqlite3_step(statement) == SQLITE_ROW) {
        std::vector<std::string> row;
        for (int i = 0; i < sqlite3_column_count(statement); ++i) {
            // SQLite owns this text and may drop it at the next step, so it is copied into the row
            // at once. A null pointer stands for an SQL NULL, which keeps it apart from an empty
            // string.
            const unsigned char* text = sqlite3_column_text(statement, i);
            row.emplace_back(text == nullptr ? "NULL" : reinterpret_cast<const char*>(text));
        }
        rows.push_back(std::move(row));
    }
    sqlite3_finalize(statement);
    return rows;
}

// Gives the first column as a set, which loses order and repeats. That suits the checks on table
// names and JSON keys; where order or number matters the tests call Query.
std::set<std::string> Column(sqlite3* database, const std::string& sql) {
    std::set<std::string> values;
    for (const auto& row : Query(database, sql))
        values.insert(row.at(0));
    return values;
}

class AnkiPackageTest : public ::testing::Test {
  protected:
    // In seconds. The collection's mod is the same moment in milliseconds, 1700000000000, and its
    // crt is the start of that UTC day: 1700000000 - 80000 = 1699920000, which is 19675 * 86400.
    static constexpr std::int64_t kTime = 1700000000;

    // The package's entries, and its collection opened from a file of its own.
    void Open(const std::string& packageBytes) {
        const std::string package = scratch / "deck.apkg";
        WriteBytes(package, packageBytes);
        entries = ReadArchive(package);
        for (const ArchiveEntry& entry : entries) {
            if (entry.name == "collection.anki2") {
                // SQLite opens a database by its path, so the entry's bytes need a file of their
                // own first.
                WriteBytes(scratch / "collection.anki2", entry.bytes);
                sqlite3* opened = nullptr;
                ASSERT_EQ(sqlite3_open_v2((scratch / "collection.anki2").c_str(), &opened,
                                          SQLITE_OPEN_READONLY, nullptr),
                          SQLITE_OK);
                // Closes the connection of an earlier Open. A test that opens two packages must
                // read what it needs from the first before it opens the second, as both use the
                // same file.
                database.reset(opened);
            }
        }
        ASSERT_TRUE(database) << "no collection.anki2";
    }

    // Members are destroyed in reverse order, so the database, declared last, is closed before
    // this folder object goes.
    ScratchFolder scratch;
    std::vector<ArchiveEntry> entries;
    Database database;
};

TEST_F(AnkiPackageTest, HoldsASchema11CollectionThatAnkiAndMnemosyneRead) {
    const std::vector<ExportCard> cards = {
        {"caf\xC3\xA9", "coffee", "two words.sqa", 3},
        {"<b>bold</b> & <div>", "x < y", "two words.sqa", 5},
        {"repeat", "one", "b.sqa", 3},
        {"repeat", "two", "b.sqa", 5},
        {"", "no question", "b.sqa", 7},
    };
    const Result<ExportText> made = ExportCards(ExportFormat::kApkg, "2024", cards, kTime);
    ASSERT_TRUE(made) << made.reason();
    const ExportText& out = made.value();
    EXPECT_EQ(out.cards, 4);
    ASSERT_EQ(out.notes.size(), 1u);
    EXPECT_EQ(out.notes[0].line, 7u);
    // The same cards and time give the same bytes.
    EXPECT_EQ(ExportCards(ExportFormat::kApkg, "2024", cards, kTime).value().text, out.text);
    Open(out.text);
    sqlite3* db = database.get();

    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[1].name, "media");
    EXPECT_EQ(entries[1].bytes, "{}");
    EXPECT_EQ(Query(db, "PRAGMA integrity_check"), (std::vector<std::vector<std::string>>{{"ok"}}));
    EXPECT_EQ(Column(db, "SELECT name FROM sqlite_master WHERE type = 'table'"),
              (std::set<std::string>{"col", "notes", "cards", "revlog", "graves"}));
    EXPECT_EQ(Query(db, "SELECT id, ver, crt, mod FROM col"),
              (std::vector<std::vector<std::string>>{{"1", "11", "1699920000", "1700000000000"}}));

    // The note type: every key that Anki's schema 11 requires, and its own two fields.
    const auto models = Query(db, "SELECT key, value FROM col, json_each(col.models)");
    // The single key is the note type's id. It is read from the package and used for the checks
    // below, so the test does not fix its value.
    ASSERT_EQ(models.size(), 1u);
    // This is a piece of SQL and not a value: it is pasted into the queries below to reach inside
    // the note type. The key is quoted because it is made of digits and has to be taken as a name
    // in the JSON path.
    const std::string model = "json_extract(col.models, '$.\"" + models[0][0] + "\"')";
    const auto keysOf = [&](const std::string& json) {
        return Column(db, "SELECT key FROM col, json_each(" + json + ")");
    };
    const std::set<std::string> modelKeys = keysOf(model);
    // These are the keys that must be there; others may be present too, since the check is for
    // each name and not for the whole set.
    for (const char* key : {"id", "name", "type", "mod", "usn", "sortf", "did", "tmpls", "flds",
                            "css", "latexPre", "latexPost", "req"})
        EXPECT_TRUE(modelKeys.contains(key)) << key;
    for (const char* field : {"$.flds[0]", "$.flds[1]"}) {
        const std::set<std::string> keys = keysOf("json_extract(" + model + ", '" + field + "')");
        for (const char* key : {"name", "ord", "sticky", "rtl", "font", "size"})
            EXPECT_TRUE(keys.contains(key)) << field << " " << key;
    }
    const std::set<std::string> templateKeys = keysOf("json_extract(" + model + ", '$.tmpls[0]')");
    for (const char* key : {"name", "ord", "qfmt", "afmt", "bqfmt", "bafmt", "did"})
        EXPECT_TRUE(templateKeys.contains(key)) << key;
    // The id inside the object has to equal the key it is stored under. The template may name a
    // field only as the field list spells it, so renaming Question means changing both.
    EXPECT_EQ(
        Query(db, "SELECT json_extract(" + model + ", '$.id'), json_extract(" + model +
                      ", '$.type'), json_extract(" + model + ", '$.flds[0].name'), json_extract(" +
                      model + ", '$.flds[1].name'), json_extract(" + model +
                      ", '$.tmpls[0].qfmt') FROM col"),
        (std::vector<std::vector<std::string>>{
            {models[0][0], "0", "Question", "Answer", "{{Question}}"}}));
    EXPECT_NE(
        Query(db, "SELECT json_extract(" + model + ", '$.css') FROM col")[0][0].find("nightMode"),
        std::string::npos);

    // One deck, named after the folder, with every key that Anki requires of a deck.
    const auto decks = Query(db, "SELECT key FROM col, json_each(col.decks)");
    ASSERT_EQ(decks.size(), 1u);
    const std::string deck = "json_extract(col.decks, '$.\"" + decks[0][0] + "\"')";
    const std::set<std::string> deckKeys = keysOf(deck);
    for (const char* key : {"id", "name", "usn", "lrnToday", "revToday", "newToday", "timeToday",
                            "collapsed", "dyn", "conf", "mod", "desc"})
        EXPECT_TRUE(deckKeys.contains(key)) << key;
    // The deck's conf of 1 refers to an entry of dconf, and the check after this one makes sure
    // that the entry with key 1 is the one that exists.
    EXPECT_EQ(Query(db, "SELECT json_extract(" + deck + ", '$.name'), json_extract(" + deck +
                            ", '$.id'), json_extract(" + deck + ", '$.conf') FROM col"),
              (std::vector<std::vector<std::string>>{{"2024", decks[0][0], "1"}}));
    EXPECT_EQ(Column(db, "SELECT key FROM col, json_each(col.dconf)"),
              (std::set<std::string>{"1"}));

    // The notes, in order, with the text export's guids, a tag per source file, and a new
    // card each in the deck.
    std::vector<ExportCard> kept(cards.begin(), cards.end() - 1);
    // Taken from all five cards, the one left out included. As that card is last, the first four
    // guids still line up with the four exported notes.
    const std::vector<std::string> guids = CardGuids(cards);
    // Spaces in a file name become underscores, since Anki splits tags at spaces: "two words.sqa"
    // gives " two_words ". In the fields the <b> tag stays markup while a plain & and <div> are
    // escaped; the sort field holds the visible text, "bold & <div>". The due number counts the
    // cards from 1 in the order given.
    EXPECT_EQ(
        Query(db,
              "SELECT n.guid, n.mid, n.tags, n.flds, n.sfld, c.did, c.ord, c.type, "
              "c.queue, c.due FROM notes n JOIN cards c ON c.nid = n.id "
              "ORDER BY c.due"),
        (std::vector<std::vector<std::string>>{
            {guids[0], models[0][0], " two_words ",
             "caf\xC3\xA9\x1F"
             "coffee",
             "caf\xC3\xA9", decks[0][0], "0", "0", "0", "1"},
            {guids[1], models[0][0], " two_words ", "<b>bold</b> &amp; &lt;div&gt;\x1Fx &lt; y",
             "bold & <div>", decks[0][0], "0", "0", "0", "2"},
            {guids[2], models[0][0], " b ", "repeat\x1Fone", "repeat", decks[0][0], "0", "0", "0",
             "3"},
            {guids[3], models[0][0], " b ", "repeat\x1Ftwo", "repeat", decks[0][0], "0", "0", "0",
             "4"}}));
    // Anki's checksum of the first field: the first 32 bits of its SHA-1, as a number
    // (Python: int(hashlib.sha1("café".encode()).hexdigest()[:8], 16)).
    EXPECT_EQ(Query(db, "SELECT csum FROM notes WHERE sfld = 'caf\xC3\xA9'")[0][0], "4096017706");
    // The text export gives the same guids.
    const std::string text = ExportCards(ExportFormat::kAnki, "2024", cards).value().text;
    // The tabs on both sides make sure that the guid fills a whole column and is not just part of
    // some other text.
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_NE(text.find("\t" + guids[i] + "\t"), std::string::npos) << i;
}

// The notes' ids and times follow the export's time; a card's id stays with its guid,
// since Mnemosyne keeps the card under it and would add a second card for a new id.
TEST_F(AnkiPackageTest, AnotherTimeMovesTheNotesButNotTheCards) {
    const std::vector<ExportCard> cards = {{"q", "a", "f.sqa", 3}};
    Open(ExportCards(ExportFormat::kApkg, "deck", cards, kTime).value().text);
    const auto firstCards = Query(database.get(), "SELECT id FROM cards");
    // The known card now comes second and the export is a day later, so its place and the time
    // both change while its question and file stay the same.
    const std::vector<ExportCard> moved = {{"new", "n", "f.sqa", 1}, cards[0]};
    Open(ExportCards(ExportFormat::kApkg, "deck", moved, kTime + 86400).value().text);
    // The note's id is the export time in milliseconds plus its place from 0: (1700000000 + 86400)
    // * 1000 + 1 = 1700086400001. Its mod is that time in seconds. The card's id has to equal the
    // one from the first export.
    EXPECT_EQ(Query(database.get(),
                    "SELECT n.id, n.mod, c.id FROM notes n JOIN cards c ON "
                    "c.nid = n.id WHERE n.sfld = 'q'"),
              (std::vector<std::vector<std::string>>{
                  {"1700086400001", "1700086400", firstCards.at(0).at(0)}}));
    // No cards still make a package that Anki opens: the tables and one deck.
    Open(ExportCards(ExportFormat::kApkg, "deck", {}, kTime).value().text);
    EXPECT_EQ(Query(database.get(), "SELECT count(*) FROM notes"),
              (std::vector<std::vector<std::string>>{{"0"}}));
}

// Renaming the folder keeps every guid in both forms, so a re-import updates the notes
// that the export under the old name made; a repeated question keeps two notes.
TEST_F(AnkiPackageTest, ARenamedFolderKeepsItsGuidsInBothForms) {
    const std::vector<ExportCard> cards = {
        {"#1", "a", "f.sqa", 3}, {"same", "one", "f.sqa", 5}, {"same", "two", "f.sqa", 7}};
    // Returns the guids found in an export, in card order for both forms. From the text it
    // collects those expected guids that appear as a column, so a missing one makes the list
    // shorter and the comparison below fails; from the package it reads them out of the notes
    // table.
    const auto guidsOf = [&](ExportFormat format, std::string_view folder) {
        std::vector<std::string> guids;
        const ExportText out = ExportCards(format, folder, cards, kTime).value();
        if (format == ExportFormat::kAnki) {
            for (const std::string& guid : CardGuids(cards)) {
                if (out.text.find("\t" + guid + "\t") != std::string::npos)
                    guids.push_back(guid);
            }
            return guids;
        }
        Open(out.text);
        // Note ids rise with the place of the card, so sorting by id gives the order of the cards.
        for (const auto& row : Query(database.get(), "SELECT guid FROM notes ORDER BY id"))
            guids.push_back(row.at(0));
        return guids;
    };
    for (const ExportFormat format : {ExportFormat::kAnki, ExportFormat::kApkg}) {
        SCOPED_TRACE(std::string(ExportFormatName(format)));
        const std::vector<std::string> before = guidsOf(format, "French");
        EXPECT_EQ(before, CardGuids(cards));
        EXPECT_EQ(guidsOf(format, "2024"), before);
        // Three different guids for three cards, although two of them ask the same question in the
        // same file.
        EXPECT_EQ(std::set<std::string>(before.begin(), before.end()).size(), 3u);
    }
}

}  // namespace
