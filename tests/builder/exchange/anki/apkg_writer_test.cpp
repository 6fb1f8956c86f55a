// The package (.apkg) read back with SQLite.
#include "builder/exchange/anki/apkg_writer.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "builder/exchange/anki/anki_rules.h"
#include "builder/exchange/anki/apkg_writer.h"
#include "builder/exchange/deck_format.h"
#include "tests/builder/book_reading.h"
#include "tests/support/file_bytes.h"
#include "tests/support/scratch_folder.h"

namespace {

struct CloseDatabase {
    void operator()(sqlite3* database) const { sqlite3_close(database); }
};
using Database = std::unique_ptr<sqlite3, CloseDatabase>;

// Every row of a query, each column as text ("NULL" for none).
std::vector<std::vector<std::string>> Query(sqlite3* database, const std::string& sql) {
    std::vector<std::vector<std::string>> rows;
    sqlite3_stmt* statement = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(database, sql.c_str(), -1, &statement, nullptr), SQLITE_OK)
        << sql << ": " << sqlite3_errmsg(database);
    while (statement != nullptr && sqlite3_step(statement) == SQLITE_ROW) {
        std::vector<std::string> row;
        for (int i = 0; i < sqlite3_column_count(statement); ++i) {
            const unsigned char* text = sqlite3_column_text(statement, i);
            row.emplace_back(text == nullptr ? "NULL" : reinterpret_cast<const char*>(text));
        }
        rows.push_back(std::move(row));
    }
    sqlite3_finalize(statement);
    return rows;
}

std::set<std::string> Column(sqlite3* database, const std::string& sql) {
    std::set<std::string> values;
    for (const auto& row : Query(database, sql))
        values.insert(row.at(0));
    return values;
}

class AnkiPackageTest : public ::testing::Test {
  protected:
    static constexpr std::int64_t kTime = 1700000000;

    // The package's entries, and its collection opened from a file of its own.
    void Open(const std::string& packageBytes) {
        const std::string package = scratch / "deck.apkg";
        WriteBytes(package, packageBytes);
        entries = ReadArchive(package);
        for (const ArchiveEntry& entry : entries) {
            if (entry.name == "collection.anki2") {
                WriteBytes(scratch / "collection.anki2", entry.bytes);
                sqlite3* opened = nullptr;
                ASSERT_EQ(sqlite3_open_v2((scratch / "collection.anki2").c_str(), &opened,
                                          SQLITE_OPEN_READONLY, nullptr),
                          SQLITE_OK);
                database.reset(opened);
            }
        }
        ASSERT_TRUE(database) << "no collection.anki2";
    }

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
    ASSERT_EQ(models.size(), 1u);
    const std::string model = "json_extract(col.models, '$.\"" + models[0][0] + "\"')";
    const auto keysOf = [&](const std::string& json) {
        return Column(db, "SELECT key FROM col, json_each(" + json + ")");
    };
    const std::set<std::string> modelKeys = keysOf(model);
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
    EXPECT_EQ(Query(db, "SELECT json_extract(" + deck + ", '$.name'), json_extract(" + deck +
                            ", '$.id'), json_extract(" + deck + ", '$.conf') FROM col"),
              (std::vector<std::vector<std::string>>{{"2024", decks[0][0], "1"}}));
    EXPECT_EQ(Column(db, "SELECT key FROM col, json_each(col.dconf)"),
              (std::set<std::string>{"1"}));

    // The notes, in order, with the text export's guids, a tag per source file, and a new
    // card each in the deck.
    std::vector<ExportCard> kept(cards.begin(), cards.end() - 1);
    const std::vector<std::string> guids = CardGuids(cards);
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
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_NE(text.find("\t" + guids[i] + "\t"), std::string::npos) << i;
}

// Ids and times as Anki and Mnemosyne read them: a card's id is the time its quiz file was
// written (Anki's "Added"), never later than now, counting up in the drill order
// (Mnemosyne's order of new cards); a note's mod is its own file's time; the note type's
// mod is the kit's; a card that an earlier package held keeps its ids.
TEST_F(AnkiPackageTest, IdsAndTimesComeFromEachFileAndStayWithTheirCards) {
    constexpr std::int64_t kNow = kTime + 1000;
    const std::vector<ExportCard> cards = {
        {"newer file first", "1", "b.sqa", 3, kTime + 500},
        {"older file", "2", "a.sqa", 3, kTime},
        {"a<br>b", "3", "a.sqa", 5, kTime},
        {"touched to the future", "4", "c.sqa", 3, kTime + 86400 * 365 * 5},
    };
    PackageHistory history;
    history.now = kNow;
    Open(ExportCards(ExportFormat::kApkg, "deck", cards, kTime, &history).value().text);
    const auto rows = Query(database.get(),
                            "SELECT n.sfld, n.id, n.mod, c.id, c.mod, c.due FROM notes n JOIN "
                            "cards c ON c.nid = n.id ORDER BY c.due");
    EXPECT_EQ(
        rows,
        (std::vector<std::vector<std::string>>{
            {"newer file first", "1700000500000", "1700000500", "1700000500000", "1700000500", "1"},
            {"older file", "1700000500001", "1700000000", "1700000500001", "1700000000", "2"},
            {"ab", "1700000500002", "1700000000", "1700000500002", "1700000000", "3"},
            {"touched to the future", "1700001000000", "1700001000", "1700001000000", "1700001000",
             "4"}}));
    EXPECT_EQ(Query(database.get(),
                    "SELECT json_extract(value, '$.mod') FROM col, "
                    "json_each(col.models)"),
              (std::vector<std::vector<std::string>>{{"1798761600"}}));

    // A later export with an earlier package's ids: the cards it held keep theirs, a new
    // card gets one of its file's time, after them in the drill order.
    std::map<std::string, EarlierIds> earlier = EarlierPackageIds(scratch / "deck.apkg");
    ASSERT_EQ(earlier.size(), 4u);
    history.byGuid = earlier;
    history.now = kNow + 86400;
    std::vector<ExportCard> edited = {{"added", "0", "a.sqa", 1, kTime + 86400}};
    edited.insert(edited.end(), cards.begin(), cards.end());
    edited[2].written = kTime + 86400;  // its file was edited
    Open(ExportCards(ExportFormat::kApkg, "deck", edited, kTime + 86400, &history).value().text);
    EXPECT_EQ(Query(database.get(),
                    "SELECT n.sfld, n.id, n.mod, c.id FROM notes n JOIN cards c ON c.nid = n.id "
                    "ORDER BY c.due"),
              (std::vector<std::vector<std::string>>{
                  {"added", "1700086400000", "1700086400", "1700086400000"},
                  {"newer file first", rows[0][1], "1700000500", rows[0][3]},
                  {"older file", rows[1][1], "1700086400", rows[1][3]},
                  {"ab", rows[2][1], "1700000000", rows[2][3]},
                  {"touched to the future", rows[3][1], "1700087400", rows[3][3]}}));
    // An earlier id later than now (an older export's, of a file touched to the future) is
    // not kept; the card's own id is.
    PackageHistory future;
    future.now = kNow;
    future.byGuid[CardGuids(cards)[0]] = {kNow * 1000 + 86400000, 1500000000000};
    Open(ExportCards(ExportFormat::kApkg, "deck", {cards[0]}, kTime, &future).value().text);
    EXPECT_EQ(Query(database.get(), "SELECT n.id, c.id FROM notes n JOIN cards c ON c.nid = n.id"),
              (std::vector<std::vector<std::string>>{{"1700000500000", "1500000000000"}}));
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
        for (const auto& row : Query(database.get(), "SELECT guid FROM notes ORDER BY id"))
            guids.push_back(row.at(0));
        return guids;
    };
    for (const ExportFormat format : {ExportFormat::kAnki, ExportFormat::kApkg}) {
        SCOPED_TRACE(std::string(ExportFormatName(format)));
        const std::vector<std::string> before = guidsOf(format, "French");
        EXPECT_EQ(before, CardGuids(cards));
        EXPECT_EQ(guidsOf(format, "2024"), before);
        EXPECT_EQ(std::set<std::string>(before.begin(), before.end()).size(), 3u);
    }
}

}  // namespace
