// A package costs what its deck is worth and shifts no card: a table of hostile
// collections, each imported (or refused with its reason), and nothing left behind in the
// temporary folder by an import that ends, fails or is killed. The collections are made in
// the legacy form (schema 11), the smallest that SQLite and libzip make here.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>
#include <zstd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "builder/exchange/anki/apkg_reader.h"
#include "builder/exchange/anki/collection_reader.h"
#include "builder/exchange/import_command.h"
#include "tests/builder/exchange/anki/package_fixture.h"
#include "tests/support/file_bytes.h"
#include "tests/support/scratch_folder.h"

namespace fs = std::filesystem;

namespace {

// The default notes table, with an integer primary key. Rows of the first test swap in another
// definition, so the eleven columns here must stay in the order in which AddNote inserts its
// values.
constexpr const char* kNotesTable =
    "create table notes (id integer primary key, guid text, mid integer, mod integer, usn "
    "integer, tags text, flds text, sfld text, csum integer, flags integer, data text);";
// Eighteen columns, filled by position: AddNote gives the first four (id, nid, did, ord), then
// thirteen zeros and an empty data text. A column added here breaks each such insert.
constexpr const char* kCardsTable =
    "create table cards (id integer primary key, nid integer, did integer, ord integer, mod "
    "integer, usn integer, type integer, queue integer, due integer, ivl integer, factor "
    "integer, reps integer, lapses integer, left integer, odue integer, odid integer, flags "
    "integer, data text);";
// Note type 1 has a single template, so only ord 0 is a card that it defines. Type 4 is of a kind
// that is not read, and no type 9 exists: the row of unread kinds uses both.
constexpr const char* kModels =
    R"({"1": {"id": 1, "name": "Basic", "type": 0, "flds": [{"name": "Front"}, {"name": "Back"}],)"
    R"( "tmpls": [{"qfmt": "{{Front}}"}]}, "4": {"id": 4, "name": "Occlusion", "type": 2}})";
constexpr const char* kDecks =
    R"({"1": {"id": 1, "name": "Default"}, "2": {"id": 2, "name": "a\u0000b"}})";

// ASSERT_EQ leaves only this function, so a caller goes on after a failed statement, with the
// failure recorded. Empty SQL succeeds and does nothing, which lets Collection leave `before` and
// `after` empty.
void Exec(sqlite3* db, const std::string& sql) {
    char* error = nullptr;
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << error;
}

// A note of the note type `type` in the deck `deck`, with a card for each of `cards` ords.
void AddNote(sqlite3* db, long long id, const std::string& fields, int cards = 1,
             long long type = 1, long long deck = 1) {
    sqlite3_stmt* note = nullptr;
    ASSERT_EQ(
        sqlite3_prepare_v2(db, "insert into notes values (?, 'g', ?, 0, 0, '', ?, '', 0, 0, '')",
                           -1, &note, nullptr),
        SQLITE_OK);
    // The id is bound as given, so a table without a primary key accepts the same id many times;
    // one row of the first test relies on this.
    sqlite3_bind_int64(note, 1, id);
    sqlite3_bind_int64(note, 2, type);
    // The length is passed explicitly so that a NUL inside the fields reaches the database instead
    // of ending the text there.
    sqlite3_bind_text(note, 3, fields.data(), static_cast<int>(fields.size()), SQLITE_TRANSIENT);
    // An expectation, not an assertion, so that the statement is still finalized after a failure;
    // a statement left open would keep sqlite3_close from closing the database.
    EXPECT_EQ(sqlite3_step(note), SQLITE_DONE);
    sqlite3_finalize(note);
    for (int ord = 0; ord < cards; ++ord) {
        // Card ids are the note's id times 10000 plus the ord: note 101 with ord 3 gives 1010003.
        // They stay unique for up to 10000 cards a note, and the largest note here has 4000.
        Exec(db, "insert into cards values (" + std::to_string(id * 10000 + ord) + ", " +
                     std::to_string(id) + ", " + std::to_string(deck) + ", " + std::to_string(ord) +
                     ", 0,0,0,0,0,0,0,0,0,0,0,0,0,'')");
    }
}

// What one test collection is made of. The defaults give a plain one, so a row names only the
// members in which it differs; designated initializers must follow the order of declaration.
struct Collection {
    std::string before;  // run first: the encoding
    std::string notesTable = kNotesTable;
    std::string models = kModels;
    std::string decks = kDecks;
    // Adds the notes and cards, inside the transaction that CollectionBytes opens; may be left
    // empty.
    std::function<void(sqlite3*)> fill;
    std::string after;  // run last: the journal mode
};

// Builds the database on disk, closes it and returns the bytes of its file. The order is part of
// the result: `before`, the tables, the col row, `fill` in one transaction, then `after`.
std::string CollectionBytes(const Collection& made, const std::string& scratch) {
    const std::string path = scratch + "/made.anki2";
    // The same path serves each call, and creating the tables again in the database of the row
    // before would fail.
    unlink(path.c_str());
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    // SQLite takes a text encoding only while the database is still empty, so this has to precede
    // the first table. The test of the current form uses the same step to add its own tables.
    Exec(db, made.before);
    Exec(db, made.notesTable + kCardsTable +
                 "create table col (id integer primary key, crt integer, mod integer, scm "
                 "integer, ver integer, dty integer, usn integer, ls integer, conf text, models "
                 "text, decks text, dconf text, tags text);");
    sqlite3_stmt* col = nullptr;
    sqlite3_prepare_v2(db,
                       "insert into col values (1, 0, 0, 0, 11, 0, 0, 0, '{}', ?, ?, '{}', '{}')",
                       -1, &col, nullptr);
    // SQLITE_STATIC makes no copy: the text belongs to `made`, which outlives the statement. This
    // matters for size too, as some rows bind about 4 MB.
    sqlite3_bind_text(col, 1, made.models.data(), static_cast<int>(made.models.size()),
                      SQLITE_STATIC);
    sqlite3_bind_text(col, 2, made.decks.data(), static_cast<int>(made.decks.size()),
                      SQLITE_STATIC);
    EXPECT_EQ(sqlite3_step(col), SQLITE_DONE);
    sqlite3_finalize(col);
    // One transaction for all inserts: without it, each of a note's 4000 cards would be committed
    // to disk by itself.
    Exec(db, "begin");
    // Calling an empty std::function throws, so a collection without `fill` simply gets no notes.
    if (made.fill)
        made.fill(db);
    Exec(db, "commit");
    // Must come after the commit, because SQLite does not switch a database into WAL mode inside a
    // transaction. The mode is kept in the file itself, so the bytes returned still carry it.
    Exec(db, made.after);
    // Closing before reading puts everything into the main file: the last connection to close
    // folds a WAL back into it, and only that file is returned.
    sqlite3_close(db);
    return ReadBytes(path);
}

// Wraps the collection as a package, always at deck.apkg in the scratch folder. The first test
// builds its expected messages from that path before any package exists.
std::string LegacyPackage(const Collection& made, const std::string& scratch) {
    return WritePackageFile({{"collection.anki2", CollectionBytes(made, scratch)}, {"media", "{}"}},
                            scratch + "/deck.apkg");
}

// Reserves the whole length once, as some rows repeat a piece millions of times.
std::string Repeat(std::string_view piece, std::size_t times) {
    std::string text;
    text.reserve(piece.size() * times);
    for (std::size_t i = 0; i < times; ++i)
        text += piece;
    return text;
}

// The expected line for a card past the first, counted from 1, so `card` 2 is the card of ord 1.
// The note type named is the one AddNote uses by default.
std::string CardLeftOut(int card) {
    return "card " + std::to_string(card) +
           " of the note type \"Basic\" left out: only its first card and a reverse card are read";
}

// The temporary folder of this test process, for as long as it lives.
class TemporaryFolder {
  public:
    // TMPDIR is remembered before it is overwritten, and a null from getenv becomes an empty
    // string, since a std::string cannot be made from null. Imports run in this process, or in a
    // child forked from it, so both see the new value.
    TemporaryFolder()
        : before_(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : ""), path_(scratch_ / "tmp") {
        fs::create_directory(path_);
        setenv("TMPDIR", path_.c_str(), 1);
    }
    // An empty `before_` stands for a TMPDIR that was not set, so the variable is removed instead
    // of being left empty. Without the restore, later tests would inherit the path of this one.
    ~TemporaryFolder() {
        if (before_.empty())
            unsetenv("TMPDIR");
        else
            setenv("TMPDIR", before_.c_str(), 1);
    }
    // A copy would put the old TMPDIR back when it was destroyed, while the first object was still
    // in use.
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::string& path() const { return path_; }
    // Names only, and sorted, because a directory is listed in no particular order and the tests
    // compare whole vectors. Subfolders count as one entry and are not entered.
    std::vector<std::string> Entries() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(path_))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

  private:
    // Declared first because members are initialized in order of declaration and `path_` is built
    // from it.
    ScratchFolder scratch_;
    std::string before_;
    std::string path_;
};

// What an import says: its first line and losses, or why it wrote nothing.
std::string MessageOf(const ImportResult& result) {
    // Lets a row expect a success or a refusal with the same string comparison.
    return result ? result.value() : result.reason();
}

// The command's wording around a reason. Tests that call ReadDeckPackage directly compare the bare
// reason instead.
std::string Refusal(const std::string& package, const std::string& reason) {
    return "\"" + package + "\" cannot be read as an Anki package: " + reason +
           ". Nothing was written.";
}

// Each row is packed, imported through the command and compared with its whole message, so an
// unexpected extra line fails as well as a missing one. The temporary folder is checked after each
// row, which ties a leftover to the collection that caused it.
TEST(HostileCollectionTest, EachImportsOrIsRefusedWithItsReason) {
    const ScratchFolder scratch;  // made before the temporary folder is set, outside it
    const TemporaryFolder temporary;
    const std::string package = scratch / "deck.apkg";
    const std::string folder = scratch / "out";
    const std::string imported = "Imported 2 cards to " + folder + "/Default.sqa.";
    // The literals are split after \x1f, the separator of fields, because a hex escape takes in
    // every hex digit that follows: "\x1fa1" would be read as one escape too large for a char.
    const auto twoNotes = [](sqlite3* db) {
        AddNote(db, 101,
                "q1\x1f"
                "a1");
        AddNote(db, 102,
                "q2\x1f"
                "a2");
    };
    // The expected report for the note of 4000 cards. Its question has 1048576 bytes, but the line
    // says 16384: the length counted is what was read, not what is stored. The forty x are the
    // start of the part cut off.
    std::vector<std::string> manyCardsLines = {"Imported 1 card to " + folder + "/Default.sqa.",
                                               package +
                                                   ":1: question of 16384 bytes cut to 255: \"" +
                                                   std::string(40, 'x') + "...\" left out"};
    // One line for each card from the second to the cap. With a cap of 256 that makes 255 lines,
    // and the other 3744 cards share the single line added after the loop.
    for (int card = 2; card <= static_cast<int>(kMaxNoteCards); ++card)
        manyCardsLines.push_back(package + ":1: " + CardLeftOut(card));
    manyCardsLines.push_back(package +
                             ":1: cards of the note after its 256th left out: a note is read up "
                             "to 256 cards");
    // Lines are joined by a newline between them and none at the end, as the command returns them.
    std::string manyCards;
    for (const std::string& line : manyCardsLines)
        manyCards += (manyCards.empty() ? "" : "\n") + line;
    // Two sizes sit right at the JSON limit of 4194304 bytes. The oversized models text is 7 bytes
    // of opening, 4194304 of x and 2 of closing, the 4194313 its message names. The decks text is
    // 1 + 2 * 2097150 + 2 = 4194303 bytes, one under the limit, so it passes the size check and is
    // stopped by the memory limit instead.
    const struct {
        const char* name;
        Collection collection;
        std::string message;
    } rows[] = {
        {"a plain collection", {.fill = twoNotes}, imported},
        {"a collection left in WAL mode: read, and no WAL or shared-memory file is made",
         {.fill = twoNotes, .after = "pragma journal_mode = wal"},
         imported},
        {"notes.flds a generated column, which would cost its expression for every row",
         {.notesTable = "create table notes (id integer primary key, guid text, mid integer, "
                        "mod integer, usn integer, tags text, flds text generated always as "
                        "(printf('%.*c', 1000000, 'x')) virtual, sfld text, csum integer, flags "
                        "integer, data text);",
          .fill =
              [](sqlite3* db) {
                  // SQLite refuses a value for a generated column, so the columns are named and
                  // flds is left out, where AddNote would fail. Computing flds for these 100 rows
                  // would make 100 MB of text from a tiny file.
                  for (int i = 0; i < 100; ++i)
                      Exec(db, "insert into notes (id, mid, tags) values (" + std::to_string(i) +
                                   ", 1, '')");
              }},
         Refusal(package,
                 "its notes table computes its column \"flds\" (a generated column), which "
                 "Anki's collections never have")},
        {"notes keyed by nothing: 300 notes of one id would join each of its 300 cards",
         {.notesTable = "create table notes (id integer, guid text, mid integer, mod integer, "
                        "usn integer, tags text, flds text, sfld text, csum integer, flags "
                        "integer, data text);",
          .fill =
              [](sqlite3* db) {
                  // Only the first of the 300 notes brings cards, as card ids are unique. A join
                  // on the id would still give 300 * 300 = 90000 rows.
                  for (int i = 0; i < 300; ++i)
                      AddNote(db, 101,
                              "q\x1f"
                              "a",
                              i == 0 ? 300 : 0);
              }},
         Refusal(package,
                 "its notes table is keyed by something other than an integer id, which Anki's "
                 "collections never are")},
        {"notes as a view",
         {.notesTable = "create view notes as select 1 as id, 1 as mid, '' as tags, 'q' as flds;"},
         Refusal(package, "its collection has no notes and cards tables of Anki's")},
        {"one note of 1 MB with 4000 cards: the note is read once, its cards up to the cap",
         {.fill =
              [](sqlite3* db) {
                  // The fields are a question of 1048576 bytes and the answer "a"; the note's type
                  // has one template, so only the card of ord 0 is imported.
                  AddNote(db, 101,
                          Repeat("x", 1 << 20) +
                              "\x1f"
                              "a",
                          4000);
              }},
         manyCards},
        {"one field of 3 million separators: read up to the cap, in place",
         {.fill =
              [](sqlite3* db) {
                  // Question and answer come before the separators, so the card itself is whole:
                  // this note still imports and only its fields past the 1000th are reported. That
                  // is why two cards are expected.
                  AddNote(db, 101,
                          "q\x1f"
                          "a" +
                              Repeat("\x1f", 3'000'000));
                  AddNote(db, 102,
                          "q2\x1f"
                          "a2");
              }},
         imported + "\n" + package +
             ":1: note of more than 1000 fields: the fields after the 1000th are not read"},
        {"a NUL in a field: that note is left out, and no later card shifts",
         {.fill =
              [](sqlite3* db) {
                  // The length of 8 counts the NUL; without it the string would end after "o". The
                  // two notes that follow must keep their own questions and answers, and the count
                  // of 2 cards comes from them.
                  AddNote(db, 101,
                          std::string("o\0ne\x1f"
                                      "two",
                                      8));
                  AddNote(db, 102,
                          "q2\x1f"
                          "a2");
                  AddNote(db, 103,
                          "q3\x1f"
                          "a3");
              }},
         imported + "\n" + package +
             ":1: note left out: its question holds a NUL byte, which no text holds"},
        {"bytes that are not UTF-8 in an answer: that note is left out",
         {.fill =
              [](sqlite3* db) {
                  AddNote(db, 101,
                          "q1\x1f"
                          "a1");
                  // \xE9 ends the answer alone, a lead byte without the bytes that UTF-8 wants
                  // after it. The bad note is the second, and the message's ":2:" counts notes,
                  // not their ids.
                  AddNote(db, 102,
                          "q2\x1f"
                          "caf\xE9");
                  AddNote(db, 103,
                          "q2\x1f"
                          "a2");
              }},
         imported + "\n" + package +
             ":2: note left out: byte \\xE9 of its answer is not UTF-8, and a package's fields "
             "are UTF-8 text"},
        {"a character that the read limit cuts in two is no invalid UTF-8",
         {.fill =
              [](sqlite3* db) {
                  // The single x puts each two-byte character at an odd offset. A read of 16384
                  // bytes then ends on the first half of a character, which is dropped, hence the
                  // 16383 in the message. The whole question is 20001 bytes.
                  AddNote(db, 101,
                          "x" + Repeat("\xC3\xA9", 10000) +
                              "\x1f"
                              "a");
                  AddNote(db, 102,
                          "q2\x1f"
                          "a2");
              }},
         imported + "\n" + package + ":1: question of 16383 bytes cut to 255: \"" +
             [] {
                 // The cut at 255 bytes falls after the x and 127 characters (1 + 2 * 127), so the
                 // part left out begins with a whole character. Its first 40 bytes are twenty of
                 // them.
                 std::string shown;
                 for (int i = 0; i < 20; ++i)
                     shown += "\xC3\xA9";
                 return shown;
             }() +
             "...\" left out"},
        // (a number in flds is stored as text, by the column's type)
        {"fields that are NULL read as empty",
         {.fill =
              [](sqlite3* db) {
                  // Written out because AddNote binds text and can store no null. Note 101 has
                  // null fields and its card is left out as empty; note 102 has null tags and the
                  // number 42 as its only field, and is imported. With the two notes below that
                  // makes 3 cards.
                  Exec(db,
                       "insert into notes values (101, 'g', 1, 0, 0, '', null, '', 0, 0, ''), "
                       "(102, 'g', 1, 0, 0, null, 42, '', 0, 0, ''); insert into cards values "
                       "(1, 101, 1, 0, 0,0,0,0,0,0,0,0,0,0,0,0,0,''), (2, 102, 1, 0, "
                       "0,0,0,0,0,0,0,0,0,0,0,0,0,'')");
                  AddNote(db, 103,
                          "q1\x1f"
                          "a1");
                  AddNote(db, 104,
                          "q2\x1f"
                          "a2");
              }},
         "Imported 3 cards to " + folder + "/Default.sqa.\n" + package +
             ":1: card left out: its question and answer are empty"},
        {"a NUL in a deck name: made \"_\", and said",
         {.fill =
              [](sqlite3* db) {
                  // The last argument picks deck 2, whose name holds the NUL; the quiz file is
                  // then named a_b.
                  AddNote(db, 101,
                          "q\x1f"
                          "a",
                          1, 1, 2);
              }},
         "Imported 1 card to " + folder + "/a_b.sqa.\n" + package +
             ":1: the name of the deck \"a\\x00b\" holds a NUL byte, which no text holds: it is "
             "made \"_\""},
        {"col.models that is no JSON",
         {.models = "{\"1\": {", .fill = twoNotes},
         Refusal(package, "its note types (col.models) cannot be read: malformed JSON")},
        {"col.models nested past what SQLite reads",
         {.models = Repeat("[", 3000) + Repeat("]", 3000), .fill = twoNotes},
         Refusal(package, "its note types (col.models) cannot be read: malformed JSON")},
        {"col.models larger than is read",
         {.models = "{\"1\": \"" + Repeat("x", kMaxCollectionJsonBytes) + "\"}", .fill = twoNotes},
         Refusal(package,
                 "its note types (col.models) take 4194313 bytes, more than the "
                 "4194304 that are read")},
        {"col.decks within its size but costing more memory than a collection is read in",
         {.decks = "[" + Repeat("1,", kMaxCollectionJsonBytes / 2 - 2) + "1]", .fill = twoNotes},
         Refusal(package,
                 "its collection is too large to read: its decks (col.decks) would take more "
                 "than the 16777216 bytes of memory a collection is read in")},
        {"notes only of a kind that is not read",
         {.fill =
              [](sqlite3* db) {
                  // Type 4 is in the note types but of a kind not read, while type 9 is not in
                  // them at all. The message counts the two cases separately.
                  AddNote(db, 101,
                          "q\x1f"
                          "a",
                          1, 4);
                  AddNote(db, 102,
                          "q\x1f"
                          "a",
                          1, 9);
              }},
         "\"" + package +
             "\" holds no cards: only notes of the standard and Cloze note types are read, and "
             "it holds 1 note of the note type \"Occlusion\", 1 note without a note type in the "
             "package. Nothing was written."},
        {"a collection of UTF-16 text",
         {.before = "pragma encoding = 'UTF-16le'", .fill = twoNotes},
         Refusal(package, "its collection's text is UTF-16le, and Anki's collections are UTF-8")},
        {"only Anki's placeholder for older versions",
         {.fill =
              [](sqlite3* db) {
                  // The text ends in a separator, so the note has the placeholder as its first
                  // field and an empty second one.
                  AddNote(db, 101,
                          "Please update to the latest Anki version, then import the "
                          ".colpkg/.apkg file again.\x1f");
              }},
         Refusal(package, PlaceholderCollectionReason())},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Files written for the row before must not be there when this one is imported, or be
        // taken for its output.
        fs::remove_all(folder);
        // The expected messages were built with `package` in advance, so a package written
        // elsewhere would make each comparison below meaningless.
        ASSERT_EQ(LegacyPackage(row.collection, scratch.path()), package);
        const ImportResult result = RunImportCommand("/", package, folder);
        EXPECT_EQ(MessageOf(result), row.message);
        EXPECT_EQ(temporary.Entries(), std::vector<std::string>());
    }
}

// Notes of 500 Cloze deletions each, in many decks: a package of a few hundred KB would
// make hundreds of MB of quiz files; its cards stop at its budget, with a line.
TEST(HostileCollectionTest, ClozeNotesInManyDecksStopAtThePackagesBudget) {
    const ScratchFolder scratch;
    const TemporaryFolder temporary;
    std::string field;
    // Each deletion takes 27 bytes and the digits of its number, so 500 of them make 14892 bytes.
    // That is under the 16384 at which the table test shows a question being cut.
    for (int number = 1; number <= 500; ++number)
        field += "{{c" + std::to_string(number) + "::" + Repeat("x", 20) + "}}";
    // The JSON of 40 decks, D1 to D40, keyed by their ids; the closing brace is added where the
    // collection is made.
    std::string decks = "{";
    for (int deck = 1; deck <= 40; ++deck)
        decks += (deck == 1 ? "\"" : ", \"") + std::to_string(deck) +
                 "\": {\"id\": " + std::to_string(deck) + ", \"name\": \"D" + std::to_string(deck) +
                 "\"}";
    // The lambda holds `field` by reference and runs inside LegacyPackage, so `field` has to live
    // until that call returns.
    Collection made{.models = R"({"3": {"id": 3, "name": "Cloze", "type": 1}})",
                    .decks = decks + "}",
                    .fill = [&](sqlite3* db) {
                        // The remainder spreads 160 notes evenly, four to a deck: note 1 goes to
                        // deck 2, note 39 to deck 40 and note 40 to deck 1. Each has one row in
                        // cards, and its 500 deletions are only in its text.
                        for (int note = 1; note <= 160; ++note)
                            AddNote(db, note, field + "\x1f" + Repeat("z", 300), 1, 3,
                                    1 + note % 40);
                    }};
    const std::string package = LegacyPackage(made, scratch.path());
    const ImportResult result = RunImportCommand("/", package, scratch / "out");
    // Stopping at the budget is still a success, with the cards read so far written. The reason is
    // shortened because such a report can be very long.
    ASSERT_TRUE(result) << result.reason().substr(0, 300);
    // Computed from the finished file, since the budget grows with the package: one of 200000
    // bytes would get 8388608 + 400000 = 8788608.
    const std::size_t budget = kMaxPackageCardBytes + 2 * fs::file_size(package);
    // Searched for, not compared whole, so that the test does not depend on how many cards fit
    // before the stop.
    EXPECT_NE(
        result.value().find(
            ": cards left out from here on: a package is read up to " + std::to_string(budget) +
            " bytes of cards and report lines (8388608 and twice its own size), and the "
            "rest of it is not read"),
        std::string::npos);
    // The report alone could claim a limit that the files exceed, so the bytes on disk are added
    // up as well.
    std::size_t written = 0;
    for (const auto& entry : fs::directory_iterator(scratch / "out"))
        written += fs::file_size(entry.path());
    EXPECT_LT(written, budget);
}

// The current form's tables (schema 18) are held to the same rules: no views, virtual
// tables or computed columns among the tables read.
TEST(HostileCollectionTest, TheCurrentFormsTablesAreCheckedToo) {
    const ScratchFolder scratch;
    const TemporaryFolder temporary;
    // Well-formed tables of the current form. Each row keeps all but one of them and puts a view
    // or a computed column in place of that one, so the refusal can only come from the table it
    // names.
    const std::string notetypes =
        "create table notetypes (id integer primary key, name text, mtime_secs integer, usn "
        "integer, config blob);";
    const std::string decks =
        "create table decks (id integer primary key, name text, mtime_secs integer, usn "
        "integer, common blob, kind blob);";
    const std::string rest =
        "create table fields (ntid integer, ord integer, name text, config blob);"
        "create table templates (ntid integer, ord integer, name text, mtime_secs integer, usn "
        "integer, config blob);";
    const struct {
        const char* name;
        std::string tables;
        std::string refusal;
    } rows[] = {
        {"decks as a view", notetypes + rest + "create view decks as select 1 as id, 'D' as name;",
         "its decks table is a view or a virtual table, which Anki's collections never have"},
        {"a note type's name computed",
         "create table notetypes (id integer primary key, name text generated always as "
         "(printf('%.*c', 1000000, 'x')), mtime_secs integer, usn integer, config blob);" +
             rest + decks,
         "its notetypes table computes its column \"name\" (a generated column), which Anki's "
         "collections never have"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The row's tables go in through `before`, and CollectionBytes then adds notes, cards and
        // col. The file so holds the tables of both forms.
        const std::string collection = CollectionBytes({.before = row.tables,
                                                        .fill =
                                                            [](sqlite3* db) {
                                                                AddNote(db, 101,
                                                                        "q\x1f"
                                                                        "a");
                                                            }},
                                                       scratch.path());
        // zstd needs room for its worst case, so the buffer starts at the bound and is then cut to
        // the size really written. Leftover bytes would otherwise follow the compressed data.
        std::string compressed(ZSTD_compressBound(collection.size()), '\0');
        compressed.resize(ZSTD_compress(compressed.data(), compressed.size(), collection.data(),
                                        collection.size(), 1));
        // The meta entry and the name collection.anki21b make this a package of the current form,
        // whose collection is zstd-compressed.
        const PackageRead read = ReadDeckPackage(WritePackageFile(
            {{"meta", std::string("\x08\x03", 2)}, {"collection.anki21b", compressed}},
            scratch / "current.apkg"));
        EXPECT_FALSE(read);
        EXPECT_EQ(read.reason(), row.refusal);
    }
    EXPECT_EQ(temporary.Entries(), std::vector<std::string>());
}

// The refusals of a package that is not whole, named for what it is.
TEST(HostileCollectionTest, APackageThatIsNotWholeSaysSo) {
    const ScratchFolder scratch;  // made before the temporary folder is set, outside it
    const TemporaryFolder temporary;
    // An ordinary collection with a readable note. In the second row it sits beside a meta entry
    // of the current form, and is still answered as the placeholder and not imported.
    const std::string collection = CollectionBytes({.fill =
                                                        [](sqlite3* db) {
                                                            AddNote(db, 101,
                                                                    "q\x1f"
                                                                    "a");
                                                        }},
                                                   scratch.path());
    const std::string whole =
        ReadBytes(WritePackageFile({{"collection.anki2", collection}}, scratch / "whole.apkg"));
    // Half of the file is enough for the first row, because a zip keeps the list of its entries at
    // its end: the start still looks like a zip and the list is gone.
    const struct {
        const char* name;
        std::string bytes;
        std::string reason;
    } rows[] = {
        {"a download cut short", whole.substr(0, whole.size() / 2),
         "it is incomplete or damaged (a download cut short?): it starts as a zip file but ends "
         "before the zip's list of its entries; download or export it again"},
        {"a current package without its collection, only the placeholder beside it",
         ReadBytes(WritePackageFile(
             {{"meta", std::string("\x08\x03", 2)}, {"collection.anki2", collection}},
             scratch / "current.apkg")),
         PlaceholderCollectionReason()},
        {"an empty file", "", "it is empty"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string path = scratch / "cut.apkg";
        WriteBytes(path, row.bytes);
        const PackageRead read = ReadDeckPackage(path);
        EXPECT_FALSE(read);
        EXPECT_EQ(read.reason(), row.reason);
        // The same bytes are read once from a file and once from memory, and both ways must give
        // the same reason.
        EXPECT_EQ(ReadDeckPackageBytes(row.bytes).reason(), row.reason);
    }
    EXPECT_EQ(temporary.Entries(), std::vector<std::string>());
}

void Touch(const std::string& path, const std::string& bytes = "x") {
    WriteBytes(path, bytes);
}

// Sets access and modification time an hour back, well past the minute that protects a running
// import. Call it after the folder is filled, since creating a file in a folder renews the
// folder's time. With AT_SYMLINK_NOFOLLOW a link is aged itself, not its target.
void MakeOld(const std::string& path) {
    const timespec old[2] = {{std::time(nullptr) - 3600, 0}, {std::time(nullptr) - 3600, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), old, AT_SYMLINK_NOFOLLOW), 0) << path;
}

// What a killed import left is removed by the next one: only the user's own folders of the
// kit's name that hold only what an import makes, none changed in the last minute, and no
// link is followed.
TEST(HostileCollectionTest, AnImportRemovesWhatAKilledImportLeft) {
    // Each folder below differs in one respect from `left`, the only one that may go, so a rule
    // that stops working shows up as one missing name. The six characters after "zandel-import-"
    // are part of the pattern.
    const ScratchFolder scratch;
    const ScratchFolder elsewhere;
    const TemporaryFolder temporary;
    const std::string base = temporary.path();
    const std::string left = base + "/zandel-import-aB3xYz";
    fs::create_directory(left);
    Touch(left + "/collection", Repeat("x", 1 << 16));
    Touch(left + "/collection-wal");
    Touch(left + "/collection-shm");
    // Only the folder is aged: the files in it were just written, and it is still expected to go.
    MakeOld(left);
    // Another import's that may still be running.
    const std::string young = base + "/zandel-import-young1";
    // Left with its present time on purpose; in name and content it matches the folder that is
    // removed.
    fs::create_directory(young);
    Touch(young + "/collection");
    // A folder that holds something an import does not make.
    const std::string other = base + "/zandel-import-other1";
    fs::create_directory(other);
    Touch(other + "/collection");
    Touch(other + "/notes.txt");
    MakeOld(other);
    // A link of the kit's name to a folder of the user's.
    Touch(elsewhere / "collection");
    const std::string link = base + "/zandel-import-link12";
    fs::create_directory_symlink(elsewhere.path(), link);
    // The link must look old itself; if it stayed young, it would be kept for its age and the rule
    // about links would go untested.
    MakeOld(link);
    // A collection file that is a link to a file of the user's.
    const std::string linked = base + "/zandel-import-linkf1";
    fs::create_directory(linked);
    // The entry has the right name, so only its being a link can keep this folder.
    fs::create_symlink(elsewhere / "collection", linked + "/collection");
    MakeOld(linked);
    // Another user's.
    const std::string foreign = base + "/zandel-import-other2";
    // Only root can give files to another user, so without root this case is skipped and its name
    // is not expected below.
    const bool root = geteuid() == 0;
    if (root) {
        fs::create_directory(foreign);
        Touch(foreign + "/collection");
        ASSERT_EQ(chown((foreign + "/collection").c_str(), 65534, 65534), 0);
        ASSERT_EQ(chown(foreign.c_str(), 65534, 65534), 0);
        MakeOld(foreign);
    }
    // Names that are not the kit's.
    fs::create_directory(base + "/zandel-import-toolong1");
    // Eight characters follow the prefix instead of six; the content and age would otherwise fit.
    Touch(base + "/zandel-import-toolong1/collection");
    MakeOld(base + "/zandel-import-toolong1");

    const std::string package = LegacyPackage({.fill =
                                                   [](sqlite3* db) {
                                                       AddNote(db, 101,
                                                               "q\x1f"
                                                               "a");
                                                   }},
                                              scratch.path());
    const ImportResult result = RunImportCommand("/", package, scratch / "out");
    ASSERT_TRUE(result) << result.reason();
    // In the sorted order of Entries, where "link12" precedes "linkf1". `left` is absent, and so
    // is any folder of the import that has just run.
    std::vector<std::string> kept = {"zandel-import-link12", "zandel-import-linkf1",
                                     "zandel-import-other1", "zandel-import-toolong1",
                                     "zandel-import-young1"};
    // Position 3 lies between "other1" and "toolong1", which keeps the list sorted.
    if (root)
        kept.insert(kept.begin() + 3, "zandel-import-other2");
    EXPECT_EQ(temporary.Entries(), kept);
    // A kept link is not enough: the removal might have followed it and emptied the folder behind
    // it, so the target file is checked too.
    EXPECT_TRUE(fs::exists(elsewhere / "collection"));
    EXPECT_TRUE(fs::exists(other + "/collection"));
    EXPECT_TRUE(fs::is_symlink(linked + "/collection"));
}

// An import stopped at any moment, by SIGINT, SIGTERM or SIGKILL, leaves nothing in the
// temporary folder: the collection has no name while it is unpacked.
TEST(HostileCollectionTest, AKilledImportLeavesNothing) {
    const ScratchFolder scratch;  // made before the temporary folder is set, outside it
    const TemporaryFolder temporary;
    // 100 MB of collection in a few KB: the unpack takes the longest.
    const std::string zeros(100u << 20, '\0');
    std::string compressed(ZSTD_compressBound(zeros.size()), '\0');
    // The zeros are no SQLite database, so an import left to finish would refuse them; the test
    // needs only the time that unpacking takes.
    compressed.resize(
        ZSTD_compress(compressed.data(), compressed.size(), zeros.data(), zeros.size(), 1));
    const std::string package =
        WritePackageFile({{"meta", std::string("\x08\x03", 2)}, {"collection.anki21b", compressed}},
                         scratch / "large.apkg");
    const int signals[] = {SIGINT, SIGTERM, SIGKILL};
    for (int attempt = 0; attempt < 9; ++attempt) {
        // The child inherits TMPDIR and so works in the folder that the parent inspects.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const ImportResult result = RunImportCommand("/", package, scratch / "out");
            // _exit ends the child at once, without destructors or exit handlers; otherwise it
            // would run on as a second copy of the test.
            _exit(result ? 0 : 1);
        }
        // The nine delays run from 5 to 125 ms in steps of 15, to hit different moments of the
        // import. Each signal gets three of them, SIGINT for example 5, 50 and 95 ms.
        std::this_thread::sleep_for(std::chrono::milliseconds(5 + attempt * 15));
        // A child that has already finished keeps its process id until waitpid, so the signal
        // cannot reach another process. SIGKILL cannot be caught, so no handler can do the tidying
        // for it.
        kill(child, signals[attempt % 3]);
        int status = 0;
        // Waiting first means that the child is gone and its files are closed before the folder is
        // listed. Its status is not checked, as it may have been killed or have finished in time.
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_EQ(temporary.Entries(), std::vector<std::string>()) << "attempt " << attempt;
    }
}

}  // namespace
