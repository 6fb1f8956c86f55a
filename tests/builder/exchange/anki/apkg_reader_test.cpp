// Anki's packages read into quiz files' cards. The legacy form is made as schema 11 has it
// (note types and decks as JSON in the col table); the current form as Anki's source
// describes it (rslib/src/import_export/package/: a zstd-compressed collection.anki21b of
// schema 18 with notetypes, fields, templates and decks tables, protobuf configs, a "meta"
// entry naming version 3, and a dummy collection.anki2 beside it).
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>
#include <zip.h>
#include <zstd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "builder/exchange/anki/apkg_reader.h"
#include "builder/exchange/anki/package_unpack.h"
#include "builder/exchange/import_command.h"
#include "tests/support/scratch_folder.h"

namespace {

// One row of the notes table with its cards: each entry of cardOrds becomes a cards row, so {0, 1}
// puts two cards on one note. The note type may be a number that no table holds, as 7 and 9 are in
// the tests below, to make a note without a type.
struct Note {
    long long noteType;  // 1 Basic, 2 Basic (and reversed card), 3 Cloze, 4 of another kind
    std::string fields;  // joined with \x1f
    std::string tags;
    long long deck;  // 10 Default, 11 Lang::French
    std::vector<int> cardOrds;
};

enum class Form { kLegacy, kCurrent };

// sqlite3_exec runs all the statements of a string split by semicolons, which the table scripts
// below rely on; Insert runs a single statement.
void Run(sqlite3* db, const std::string& sql) {
    char* error = nullptr;
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << error;
}

// Encodes one length-delimited field: a tag byte, a length byte, then the text. Field 1 with
// "{{Front}}" gives 0x0A, 0x09 and the nine characters. Tag and length get one byte each, so this
// holds for field numbers up to 15 and texts up to 127 bytes.
std::string Protobuf(int field, const std::string& text) {
    return std::string(1, static_cast<char>(field << 3 | 2)) +
           std::string(1, static_cast<char>(text.size())) + text;
}

// Binds the values in order to the statement's question marks, which SQLite counts from 1. They go
// in as blobs, so control bytes pass unchanged and an empty string becomes an empty blob, not
// NULL. A text column keeps a bound blob as a blob, so the reader meets tags and fields stored
// that way.
void Insert(sqlite3* db, const char* sql, const std::vector<std::string>& values) {
    sqlite3_stmt* statement = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, sql, -1, &statement, nullptr), SQLITE_OK);
    for (std::size_t i = 0; i < values.size(); ++i)
        sqlite3_bind_blob(statement, static_cast<int>(i + 1), values[i].data(),
                          static_cast<int>(values[i].size()), SQLITE_TRANSIENT);
    EXPECT_EQ(sqlite3_step(statement), SQLITE_DONE);
    sqlite3_finalize(statement);
}

std::string ReadAll(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

// The collection's bytes, in the form asked for.
std::string Collection(Form form, const std::vector<Note>& notes, const std::string& scratch) {
    const std::string path = scratch + "/collection";
    // The tests build many collections in one scratch folder. If the last one stayed, the create
    // table statements below would fail on tables that already exist.
    unlink(path.c_str());
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    // Notes and cards have the same tables in both forms; the branches below differ in where the
    // note types and decks are kept.
    Run(db,
        "create table notes (id integer primary key, guid text, mid integer, mod integer, usn "
        "integer, tags text, flds text, sfld text, csum integer, flags integer, data text);"
        "create table cards (id integer primary key, nid integer, did integer, ord integer, mod "
        "integer, usn integer, type integer, queue integer, due integer, ivl integer, factor "
        "integer, reps integer, lapses integer, left integer, odue integer, odid integer, "
        "flags integer, data text);");
    // Both branches describe the same four note types and two decks under the same ids, so that
    // one list of notes and one expected result serve both forms. A change to a type or deck in
    // one branch needs the same change in the other.
    if (form == Form::kLegacy) {
        Run(db,
            "create table col (id integer primary key, crt integer, mod integer, scm integer, "
            "ver integer, dty integer, usn integer, ls integer, conf text, models text, decks "
            "text, dconf text, tags text);"
            "insert into col values (1, 0, 0, 0, 11, 0, 0, 0, '{}', '{"
            "\"1\": {\"id\": 1, \"name\": \"Basic\", \"type\": 0, \"flds\": [{\"name\": "
            "\"Front\"}, {\"name\": \"Back\"}], \"tmpls\": [{\"qfmt\": \"{{Front}}\"}]},"
            "\"2\": {\"id\": 2, \"name\": \"Basic (and reversed card)\", \"type\": 0, \"flds\": "
            "[{\"name\": \"Front\"}, {\"name\": \"Back\"}], \"tmpls\": [{\"qfmt\": "
            "\"{{Front}}\"}, {\"qfmt\": \"{{Back}}\"}]},"
            "\"3\": {\"id\": 3, \"name\": \"Cloze\", \"type\": 1, \"flds\": [{\"name\": "
            "\"Text\"}, {\"name\": \"Back Extra\"}], \"tmpls\": [{\"qfmt\": \"{{cloze:Text}}\"}]},"
            "\"4\": {\"id\": 4, \"name\": \"Occlusion\", \"type\": 2, \"flds\": [], \"tmpls\": []}"
            "}', '{\"10\": {\"id\": 10, \"name\": \"Default\"}, \"11\": {\"id\": 11, \"name\": "
            "\"Lang::French\"}}', '{}', '{}');");
    } else {
        Run(db,
            "create table notetypes (id integer primary key, name text, mtime_secs integer, usn "
            "integer, config blob);"
            "create table fields (ntid integer, ord integer, name text, config blob);"
            "create table templates (ntid integer, ord integer, name text, mtime_secs integer, "
            "usn integer, config blob);"
            "create table decks (id integer primary key, name text, mtime_secs integer, usn "
            "integer, common blob, kind blob);");
        // An empty config leaves every protobuf field at its default, so the kind is 0, the same
        // as "type": 0 in the JSON of the legacy form.
        Insert(db, "insert into notetypes values (1, 'Basic', 0, 0, ?)", {""});
        Insert(db, "insert into notetypes values (2, 'Basic (and reversed card)', 0, 0, ?)", {""});
        // The two bytes are field 1 as a varint with value 1, the counterpart of "type": 1 in the
        // legacy JSON. The Occlusion type below has 2 in the same place.
        Insert(db, "insert into notetypes values (3, 'Cloze', 0, 0, ?)", {std::string("\x08\x01")});
        Insert(db, "insert into notetypes values (4, 'Occlusion', 0, 0, ?)",
               {std::string("\x08\x02")});
        for (const char* type : {"1", "2"}) {
            Run(db, std::string("insert into fields values (") + type + ", 0, 'Front', x'');" +
                        "insert into fields values (" + type + ", 1, 'Back', x'')");
        }
        Run(db, "insert into fields values (3, 0, 'Text', x''), (3, 1, 'Back Extra', x'')");
        // Field 1 of a template's config holds the question side, which the legacy JSON has under
        // "qfmt". The second template of note type 2 asks {{Back}}, which makes its card the
        // reverse one.
        Insert(db, "insert into templates values (1, 0, 'Card 1', 0, 0, ?)",
               {Protobuf(1, "{{Front}}")});
        Insert(db, "insert into templates values (2, 0, 'Card 1', 0, 0, ?)",
               {Protobuf(1, "{{Front}}")});
        Insert(db, "insert into templates values (2, 1, 'Card 2', 0, 0, ?)",
               {Protobuf(1, "{{Back}}")});
        Insert(db, "insert into templates values (3, 0, 'Cloze', 0, 0, ?)",
               {Protobuf(1, "{{cloze:Text}}")});
        // This form splits the levels of a deck name with character 31, where the legacy JSON has
        // "::". The tests expect Lang::French from both, so the reader has to turn one into the
        // other.
        Run(db,
            "insert into decks values (10, 'Default', 0, 0, x'', x''), (11, "
            "'Lang' || char(31) || 'French', 0, 0, x'', x'')");
    }
    // Both counters are raised before use, so notes start at 101 and cards at 1001. The card
    // counter runs on across notes, because the card id is a primary key.
    long long noteId = 100;
    long long cardId = 1000;
    for (const Note& note : notes) {
        ++noteId;
        // Numbers are put into the SQL text, while tags and fields are bound, as they hold quotes
        // and separators. The temporary string behind c_str() lives until the call to Insert has
        // returned.
        Insert(db,
               ("insert into notes values (" + std::to_string(noteId) + ", 'g', " +
                std::to_string(note.noteType) + ", 0, 0, ?, ?, '', 0, 0, '')")
                   .c_str(),
               {note.tags, note.fields});
        for (const int ord : note.cardOrds) {
            Run(db, "insert into cards values (" + std::to_string(++cardId) + ", " +
                        std::to_string(noteId) + ", " + std::to_string(note.deck) + ", " +
                        std::to_string(ord) + ", 0,0,0,0,0,0,0,0,0,0,0,0,0,'')");
        }
    }
    // The database is closed before its file is read back, so that SQLite has let go of it and the
    // bytes are complete.
    sqlite3_close(db);
    return ReadAll(path);
}

// The buffer starts at zstd's worst-case size and is then cut to the length actually written.
// Empty input still gives a frame of some bytes, so Compressed("") is a valid compressed entry and
// not an empty one.
std::string Compressed(const std::string& bytes) {
    std::string out(ZSTD_compressBound(bytes.size()), '\0');
    out.resize(ZSTD_compress(out.data(), out.size(), bytes.data(), bytes.size(), 3));
    return out;
}

// The package's file: its entries by name.
std::string Package(const std::vector<std::pair<std::string, std::string>>& entries,
                    const std::string& scratch) {
    const std::string path = scratch + "/deck.apkg";
    unlink(path.c_str());
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    for (const auto& [name, bytes] : entries) {
        // The last argument of 0 leaves the bytes with the caller: libzip neither copies nor frees
        // them and reads them when the archive is closed. The entries therefore have to stay alive
        // and unchanged until zip_close below.
        zip_source_t* source = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
        zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8);
    }
    zip_close(archive);
    return path;
}

// Wraps the notes in the entries that each form has. The bytes in `entries` outlive the call to
// Package, as the buffers handed to libzip require.
std::string PackageOf(Form form, const std::vector<Note>& notes, const std::string& scratch,
                      bool withMedia) {
    const std::string collection = Collection(form, notes, scratch);
    std::vector<std::pair<std::string, std::string>> entries;
    if (form == Form::kLegacy) {
        entries = {{"collection.anki2", collection},
                   {"media", withMedia ? R"({"0": "a.png", "1": "b.mp3"})" : "{}"}};
    } else {
        // The length of 2 is given because these are raw bytes: field 1 as a varint with value 3.
        // The dummy entry is plain text and no database, so a reader that chose collection.anki2
        // over collection.anki21b would fail every row of this form.
        entries = {{"meta", std::string("\x08\x03", 2)},
                   {"collection.anki21b", Compressed(collection)},
                   {"collection.anki2", "a dummy collection that asks for a newer Anki"},
                   {"media", Compressed("")}};
    }
    // The files are stored under numbers. In the current form the media entry stays an empty list
    // even so, and two media are still expected, so that count cannot come from the list alone.
    if (withMedia) {
        entries.emplace_back("0", "png");
        entries.emplace_back("1", "mp3");
    }
    return Package(entries, scratch);
}

using Cards = std::vector<std::pair<std::string, std::string>>;
// A deck cut down to what the rows compare, its name and the question and answer of each card.
struct DeckCards {
    std::string name;
    Cards cards;
};

TEST(DeckPackageTest, ReadsEachFormOfPackage) {
    const struct {
        const char* name;
        // Some literals in the rows end right after \x1f because a hex escape takes in every hex
        // digit that follows: "\x1fa1" would be read as one escape, while "\x1fmore" is fine since
        // m is no hex digit.
        std::vector<Note> notes;
        bool withMedia;
        // Decks are expected in the order of their names, not of the notes. For a cloze note each
        // number gives a card: with c1 on Paris and c2 on France, the first hides Paris and shows
        // France, the second the other way round, and both answers give the whole sentence, a line
        // break and the second field.
        std::vector<DeckCards> decks;
        // The counts stand in the order in which they are checked below: notes with tags, media,
        // notes with further fields, reverse cards, and then the skipped kinds, each with its
        // number of notes.
        DeckDrops drops;
    } rows[] = {
        {"basic: first field asks, second answers; a third is dropped",
         {{1,
           "q1\x1f"
           "a1",
           "",
           10,
           {0}},
          {1,
           "q2\x1f"
           "a2\x1fmore",
           "",
           10,
           {0}}},
         false,
         {{"Default", {{"q1", "a1"}, {"q2", "a2"}}}},
         {0, 0, 1, 0, {}}},
        {"reversed: the second card asks the back",
         {{2,
           "chat\x1f"
           "cat",
           "",
           11,
           {0, 1}}},
         false,
         {{"Lang::French", {{"chat", "cat"}, {"cat", "chat"}}}},
         {0, 0, 0, 1, {}}},
        {"cloze: one card per number, whatever cards the note has",
         {{3,
           "{{c1::Paris}} in {{c2::France}}\x1f"
           "extra",
           "",
           10,
           {0, 1}}},
         false,
         {{"Default",
           {{"[\xE2\x80\xA6] in France", "Paris in France<br>extra"},
            {"Paris in [\xE2\x80\xA6]", "Paris in France<br>extra"}}}},
         {}},
        {"several decks: one each, in the order of their names",
         {{1,
           "fr\x1f"
           "a",
           "",
           11,
           {0}},
          {1,
           "de\x1f"
           "b",
           "",
           10,
           {0}}},
         false,
         {{"Default", {{"de", "b"}}}, {"Lang::French", {{"fr", "a"}}}},
         {}},
        {"media and tags: counted, and what showed as text stays text",
         {{1, "<img src=\"a.png\">&lt;b&gt;\x1f[sound:b.mp3]x", " verbs ", 10, {0}}},
         true,
         {{"Default", {{"&lt;b>", "x"}}}},
         {1, 2, 0, 0, {}}},
        // clang-format off
        {"notes of no note type the package has, or of another kind, are skipped, all cards",
         {{7, "q\x1f" "a", "", 10, {0}},
          {4, "img\x1fmask", "", 10, {0, 1}},
          {1, "ok\x1f" "fine", "", 10, {0}}},
         false,
         {{"Default", {{"ok", "fine"}}}},
         {0, 0, 0, 0,
          {{"without a note type in the package", 1}, {"of the note type \"Occlusion\"", 1}}}},
        // clang-format on
    };
    const ScratchFolder scratch;
    // Each row runs in both forms against the same expected values, so a difference between the
    // two ways of reading shows up as a failure of one form.
    for (const Form form : {Form::kLegacy, Form::kCurrent}) {
        for (const auto& row : rows) {
            SCOPED_TRACE(std::string(form == Form::kLegacy ? "legacy: " : "current: ") + row.name);
            const PackageRead made =
                ReadDeckPackage(PackageOf(form, row.notes, scratch.path(), row.withMedia));
            ASSERT_TRUE(made) << made.reason();
            const PackageContents& read = made.value();
            std::vector<DeckCards> decks;
            for (const PackageDeck& deck : read.decks) {
                decks.push_back({deck.name, {}});
                for (const DeckCard& card : deck.cards)
                    decks.back().cards.emplace_back(card.question, card.answer);
                // What these rows leave out shows up in the counts of drops. Losses tied to a
                // single note are covered by the import test below.
                EXPECT_TRUE(deck.losses.empty());
            }
            // The loop below indexes both lists by the same number, so a difference in length has
            // to end the test here.
            ASSERT_EQ(decks.size(), row.decks.size());
            for (std::size_t i = 0; i < decks.size(); ++i) {
                EXPECT_EQ(decks[i].name, row.decks[i].name);
                EXPECT_EQ(decks[i].cards, row.decks[i].cards);
            }
            EXPECT_EQ(read.drops.notesWithTags, row.drops.notesWithTags);
            EXPECT_EQ(read.drops.media, row.drops.media);
            EXPECT_EQ(read.drops.notesWithMoreFields, row.drops.notesWithMoreFields);
            EXPECT_EQ(read.drops.reverseCards, row.drops.reverseCards);
            EXPECT_EQ(read.drops.skippedKinds, row.drops.skippedKinds);
        }
    }
}

// Every drop of a package on a line of its own after the first, then each loss by note.
TEST(DeckPackageTest, ImportReportsEveryDropOnALineOfItsOwn) {
    const ScratchFolder scratch;
    // The first note gives two cards, one of them the reverse, and has a tag and a third field.
    // The second is nothing but media, so both sides end up empty and it is left out. The third
    // keeps its first card, but ord 2, reported as card 3, is not read. The fourth has no note
    // type. That leaves 2 + 1 = 3 cards in two files.
    const std::vector<Note> notes = {
        {2,
         "chat\x1f"
         "cat\x1fnotes",
         "animals",
         11,
         {0, 1}},
        {1, "<img src=\"a.png\">\x1f[sound:b.mp3]", "", 10, {0}},
        {1,
         "q\x1f"
         "a",
         "",
         10,
         {0, 2}},
        {9,
         "lost\x1f"
         "note",
         "",
         10,
         {0}},
    };
    const std::string package = PackageOf(Form::kCurrent, notes, scratch.path(), true);
    // The test does not create this folder, so the command has to make it.
    const std::string folder = scratch / "new";
    const ImportResult result = RunImportCommand("/", package, folder);
    ASSERT_TRUE(result) << result.reason();
    // The deck Lang::French becomes the file "Lang - French.sqa". The numbers after the package's
    // path count notes and not lines of text: 2 is the note with only media, and 3 the one with
    // the unread card.
    EXPECT_EQ(result.value(),
              "Imported 3 cards to 2 quiz files: " + folder + "/Default.sqa (1 card), " + folder +
                  "/Lang - French.sqa (2 cards).\n"
                  "Decks split into files: 2 decks, one quiz file each, as a quiz file has no "
                  "decks.\n"
                  "Tags dropped: 1 note had tags, which a quiz file does not hold.\n"
                  "Media dropped: 2 images and sounds, as a quiz file holds text only.\n"
                  "Reverse cards added: 1 card, each asking for a note's front from its back.\n"
                  "Fields beyond the second dropped: 1 note had text in a third field or "
                  "further.\n"
                  "Notes of other kinds skipped: 1 note without a note type in the package.\n" +
                  package + ":2: card left out: its question and answer are empty\n" + package +
                  ":3: card 3 of the note type \"Basic\" left out: only its first card and a "
                  "reverse card are read");
}

TEST(DeckPackageTest, RefusesWhatIsNoPackageItCanRead) {
    const ScratchFolder scratch;
    // One byte over the bound, so the smallest size that must be refused. A run of zeros
    // compresses to very little, which keeps the package small although its collection unpacks
    // past the limit.
    const std::string bomb(kMaxCollectionBytes + 1, '\0');
    // These entries go to Package as they stand, without PackageOf, so that a row can leave out or
    // spoil a single part. In the version row the collection is empty, yet the refusal is about
    // the version, so the meta entry has to be judged before the collection.
    const struct {
        const char* name;
        std::vector<std::pair<std::string, std::string>> entries;
        std::string refusal;
    } rows[] = {
        {"no collection",
         {{"media", "{}"}},
         "it holds no collection (collection.anki21b, .anki21 or .anki2)"},
        {"a collection that unpacks past the bound",
         {{"collection.anki21b", Compressed(bomb)}},
         "its collection is larger than the 134217728 bytes a package is unpacked up to, far "
         "more than a quiz file holds"},
        {"a newer package version",
         {{"meta", std::string("\x08\x04", 2)}, {"collection.anki21b", ""}},
         "it is a package of a newer version (4) than the ones read (up to 3): export it from "
         "Anki with \"Support older Anki versions\""},
        {"a collection that is no SQLite file",
         {{"collection.anki2", "not a database"}},
         "its collection has no notes and cards tables of Anki's"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const PackageRead read = ReadDeckPackage(Package(row.entries, scratch.path()));
        EXPECT_FALSE(read);
        EXPECT_EQ(read.reason(), row.refusal);
    }
}

}  // namespace
