#include "builder/exchange/anki/apkg_writer.h"

#include <openssl/evp.h>
#include <sqlite3.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>

#include "builder/archive/zip_writer.h"
#include "builder/exchange/anki/anki_rules.h"
#include "builder/exchange/deck_field.h"
#include "builder/markup/card_markup.h"
#include "builder/markup/json_string.h"

// What the collection holds, as Anki's schema 11 reads it back:
//
// col: one row; id 1, crt, mod, scm, ver 11, dty, usn, ls, and the JSON texts conf,
//   models, decks, dconf, tags (rslib/src/storage/schema11.sql).
// models (rslib/src/notetype/schema11.rs, NotetypeSchema11): the keys that it requires,
//   id, name, type, mod, usn, sortf, did, tmpls, flds, css; and latexPre, latexPost,
//   latexsvg, req, tags, vers, which it reads when they are there.
//   Each of flds (NoteFieldSchema11): name, ord, sticky, rtl, font, size (required);
//   media, description, plainText, collapsed, excludeFromSearch.
//   Each of tmpls (CardTemplateSchema11): name, ord, qfmt (required); afmt, bqfmt, bafmt,
//   did, bfont, bsize.
// decks (rslib/src/decks/schema11.rs, DeckCommon and NormalDeck): id, name, usn,
//   lrnToday, revToday, newToday, timeToday, collapsed, dyn, conf (required); mod, desc,
//   browserCollapsed, extendNew, extendRev.
// dconf: the deck options that the deck's conf names (id 1).
// notes: id, guid, mid, mod, usn, tags (" tag "), flds (fields joined by 0x1F), sfld,
//   csum (the first 32 bits of SHA-1 of the first field's text), flags, data.
// cards: id (from the guid, see CardId), nid, did, ord, mod, usn, type, queue (0 = new,
//   due = its position), due, ivl, factor, reps, lapses, left, odue, odid, flags, data.

namespace {

// One note type id in every package: a re-import finds the note type that an earlier one
// made, and with it, by their guids, the notes to update.
constexpr std::int64_t kNotetypeId = 1577836800000;  // 2020-01-01, in milliseconds
constexpr std::int64_t kDeckOptionsId = 1;
// Ids are milliseconds, as Anki's are; none earlier than this one (a time before 1980
// would read as no time at all).
constexpr std::int64_t kEarliestIdSeconds = 315532800;
constexpr int kCardIdHexDigits = 10;  // 40 bits of the guid: the range of about 35 years
constexpr std::int64_t kSecondsPerDay = 86400;
constexpr std::string_view kNotetypeName = "Zandel question and answer";

constexpr std::string_view kSchema = R"sql(
PRAGMA page_size = 4096;
CREATE TABLE col (id integer PRIMARY KEY, crt integer NOT NULL, mod integer NOT NULL,
  scm integer NOT NULL, ver integer NOT NULL, dty integer NOT NULL, usn integer NOT NULL,
  ls integer NOT NULL, conf text NOT NULL, models text NOT NULL, decks text NOT NULL,
  dconf text NOT NULL, tags text NOT NULL);
CREATE TABLE notes (id integer PRIMARY KEY, guid text NOT NULL, mid integer NOT NULL,
  mod integer NOT NULL, usn integer NOT NULL, tags text NOT NULL, flds text NOT NULL,
  sfld integer NOT NULL, csum integer NOT NULL, flags integer NOT NULL, data text NOT NULL);
CREATE TABLE cards (id integer PRIMARY KEY, nid integer NOT NULL, did integer NOT NULL,
  ord integer NOT NULL, mod integer NOT NULL, usn integer NOT NULL, type integer NOT NULL,
  queue integer NOT NULL, due integer NOT NULL, ivl integer NOT NULL,
  factor integer NOT NULL, reps integer NOT NULL, lapses integer NOT NULL,
  left integer NOT NULL, odue integer NOT NULL, odid integer NOT NULL,
  flags integer NOT NULL, data text NOT NULL);
CREATE TABLE revlog (id integer PRIMARY KEY, cid integer NOT NULL, usn integer NOT NULL,
  ease integer NOT NULL, ivl integer NOT NULL, lastIvl integer NOT NULL,
  factor integer NOT NULL, time integer NOT NULL, type integer NOT NULL);
CREATE TABLE graves (usn integer NOT NULL, oid integer NOT NULL, type integer NOT NULL);
CREATE INDEX ix_notes_usn ON notes (usn);
CREATE INDEX ix_cards_usn ON cards (usn);
CREATE INDEX ix_revlog_usn ON revlog (usn);
CREATE INDEX ix_cards_nid ON cards (nid);
CREATE INDEX ix_cards_sched ON cards (did, queue, due);
CREATE INDEX ix_revlog_cid ON revlog (cid);
CREATE INDEX ix_notes_csum ON notes (csum);
)sql";

// Light text on a dark card in Anki's night mode (the card gets the class "nightMode";
// older versions put "night_mode" on the page), the reader's colours otherwise.
constexpr std::string_view kStylesheet =
    ".card {\n"
    "    font-family: sans-serif;\n"
    "    font-size: 20px;\n"
    "    line-height: 1.5;\n"
    "    text-align: center;\n"
    "}\n"
    ".card.nightMode, .night_mode .card {\n"
    "    color: #e8e8e8;\n"
    "    background-color: #2c2c2e;\n"
    "}\n";

std::string JsonString(std::string_view text) {
    std::string json;
    AppendJsonString(json, text, JsonStringUse::kDatabase);
    return json;
}

std::string Number(std::int64_t value) {
    return std::to_string(value);
}

std::string NotetypeJson(std::int64_t deckId, std::int64_t seconds) {
    const std::string field =
        R"("ord": ORD, "sticky": false, "rtl": false, "font": "Arial", "size": 20, )"
        R"("media": [], "description": "", "plainText": false, "collapsed": false, )"
        R"("excludeFromSearch": false})";
    const auto fieldJson = [&](std::string_view name, int ord) {
        std::string json = "{\"name\": " + JsonString(name) + ", " + field;
        json.replace(json.find("ORD"), 3, std::to_string(ord));
        return json;
    };
    const std::string id = Number(kNotetypeId);
    return "{" + JsonString(id) + ": {\"id\": " + id + ", \"name\": " + JsonString(kNotetypeName) +
           ", \"type\": 0, \"mod\": " + Number(seconds) +
           ", \"usn\": 0, \"sortf\": 0, \"did\": " + Number(deckId) +
           ", \"tmpls\": [{\"name\": \"Card 1\", \"ord\": 0, \"qfmt\": " +
           JsonString("{{Question}}") +
           ", \"afmt\": " + JsonString("{{FrontSide}}\n\n<hr id=answer>\n\n{{Answer}}") +
           ", \"bqfmt\": \"\", \"bafmt\": \"\", \"did\": null, \"bfont\": \"\", \"bsize\": 0}]"
           ", \"flds\": [" +
           fieldJson("Question", 0) + ", " + fieldJson("Answer", 1) +
           "], \"css\": " + JsonString(kStylesheet) + ", \"latexPre\": " +
           JsonString(
               "\\documentclass[12pt]{article}\n\\special{papersize=3in,5in}\n"
               "\\usepackage[utf8]{inputenc}\n\\usepackage{amssymb,amsmath}\n"
               "\\pagestyle{empty}\n\\setlength{\\parindent}{0in}\n"
               "\\begin{document}\n") +
           ", \"latexPost\": " + JsonString("\\end{document}") +
           ", \"latexsvg\": false, \"req\": [[0, \"any\", [0]]], \"tags\": [], \"vers\": []}}";
}

std::string DeckJson(std::int64_t deckId, std::string_view deckName, std::int64_t seconds) {
    const std::string id = Number(deckId);
    return "{" + JsonString(id) + ": {\"id\": " + id + ", \"mod\": " + Number(seconds) +
           ", \"name\": " + JsonString(deckName) +
           ", \"usn\": 0, \"lrnToday\": [0, 0], \"revToday\": [0, 0], \"newToday\": [0, 0], "
           "\"timeToday\": [0, 0], \"collapsed\": false, \"browserCollapsed\": false, "
           "\"desc\": \"\", \"dyn\": 0, \"conf\": " +
           Number(kDeckOptionsId) + ", \"extendNew\": 0, \"extendRev\": 0}}";
}

std::string DeckOptionsJson(std::int64_t seconds) {
    const std::string id = Number(kDeckOptionsId);
    return "{" + JsonString(id) + ": {\"id\": " + id + ", \"mod\": " + Number(seconds) +
           ", \"name\": \"Default\", \"usn\": 0, \"maxTaken\": 60, \"autoplay\": true, "
           "\"timer\": 0, \"replayq\": true, \"dyn\": false, "
           "\"new\": {\"bury\": false, \"delays\": [1.0, 10.0], \"initialFactor\": 2500, "
           "\"ints\": [1, 4, 0], \"order\": 1, \"perDay\": 20}, "
           "\"rev\": {\"bury\": false, \"ease4\": 1.3, \"ivlFct\": 1.0, \"maxIvl\": 36500, "
           "\"perDay\": 200, \"hardFactor\": 1.2}, "
           "\"lapse\": {\"delays\": [10.0], \"leechAction\": 1, \"leechFails\": 8, "
           "\"minInt\": 1, \"mult\": 0.0}}}";
}

std::string ConfigJson(std::int64_t deckId, std::size_t notes) {
    return "{\"nextPos\": " + Number(static_cast<std::int64_t>(notes) + 1) +
           ", \"curDeck\": " + Number(deckId) + ", \"activeDecks\": [" + Number(deckId) +
           "], \"curModel\": " + Number(kNotetypeId) + ", \"sortType\": \"noteFld\"}";
}

// Anki's checksum of a note: the first 32 bits of SHA-1 of its first field's text.
std::int64_t FieldChecksum(std::string_view text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digestLength = 0;
    EVP_Digest(text.data(), text.size(), digest, &digestLength, EVP_sha1(), nullptr);
    std::int64_t checksum = 0;
    for (unsigned int i = 0; i < 4 && i < digestLength; ++i)
        checksum = (checksum << 8) | digest[i];
    return checksum;
}

// A card's id, the same in every export of the card: Mnemosyne keeps a card under the id
// it had in the package, so an id taken from the export's time or the card's position
// would make a second card of the same note at each re-import. Anki gives an imported card
// another id when its collection has this one already.
std::int64_t CardId(std::string_view guid, std::set<std::int64_t>& taken) {
    std::int64_t id = kEarliestIdSeconds * 1000 +
                      std::stoll(std::string(guid.substr(0, kCardIdHexDigits)), nullptr, 16);
    while (!taken.insert(id).second)
        ++id;
    return id;
}

struct CloseDatabase {
    void operator()(sqlite3* database) const { sqlite3_close(database); }
};
struct FinalizeStatement {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Database = std::unique_ptr<sqlite3, CloseDatabase>;
using Statement = std::unique_ptr<sqlite3_stmt, FinalizeStatement>;

// A statement's values, bound in order: numbers and texts.
class Row {
  public:
    explicit Row(sqlite3_stmt* statement) : statement_(statement) {}
    Row& operator<<(std::int64_t value) {
        sqlite3_bind_int64(statement_, ++column_, value);
        return *this;
    }
    Row& operator<<(std::string_view text) {
        // A null pointer would bind NULL: an empty text is "".
        sqlite3_bind_text(statement_, ++column_, text.empty() ? "" : text.data(),
                          static_cast<int>(text.size()), SQLITE_TRANSIENT);
        return *this;
    }
    // True when the row went in; the statement is ready for the next one either way.
    bool Insert() {
        const bool done = sqlite3_step(statement_) == SQLITE_DONE;
        sqlite3_reset(statement_);
        sqlite3_clear_bindings(statement_);
        column_ = 0;
        return done;
    }

  private:
    sqlite3_stmt* statement_;
    int column_ = 0;
};

class CollectionWriter {
  public:
    bool Open() {
        sqlite3* database = nullptr;
        const int status = sqlite3_open_v2(":memory:", &database,
                                           SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        database_.reset(database);
        return status == SQLITE_OK && Run(kSchema) && Run("BEGIN");
    }

    bool Run(std::string_view sql) {
        return sqlite3_exec(database_.get(), std::string(sql).c_str(), nullptr, nullptr, nullptr) ==
               SQLITE_OK;
    }

    Statement Prepare(std::string_view sql) {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(database_.get(), sql.data(), static_cast<int>(sql.size()), &statement,
                           nullptr);
        return Statement(statement);
    }

    // The database file's bytes after a VACUUM, which lays every table out afresh: the
    // same rows give the same bytes.
    bool Finish(std::string& bytes) {
        if (!Run("COMMIT") || !Run("VACUUM"))
            return false;
        sqlite3_int64 size = 0;
        unsigned char* data = sqlite3_serialize(database_.get(), "main", &size, 0);
        if (data == nullptr)
            return false;
        bytes.assign(reinterpret_cast<const char*>(data), static_cast<std::size_t>(size));
        sqlite3_free(data);
        return true;
    }

    std::string Error() const {
        return database_ ? sqlite3_errmsg(database_.get()) : "out of memory";
    }

  private:
    Database database_;
};

}  // namespace

Result<ExportText> AnkiPackage(std::string_view deckName, const std::vector<ExportCard>& cards,
                               std::int64_t modified) {
    ExportText out;
    const std::int64_t seconds = std::max(modified, kEarliestIdSeconds);
    const std::int64_t firstId = seconds * 1000;
    const std::int64_t deckId = firstId;
    const std::vector<std::string> guids = CardGuids(cards);

    CollectionWriter collection;
    const auto fail = [&](std::string_view step) {
        return Result<ExportText>::Refused("Cannot make the Anki package (" + std::string(step) +
                                           "): " + collection.Error() + ".");
    };
    if (!collection.Open())
        return fail("the collection");

    const Statement colRow =
        collection.Prepare("INSERT INTO col VALUES (1, ?, ?, ?, 11, 0, 0, 0, ?, ?, ?, ?, '{}')");
    const Statement noteRow =
        collection.Prepare("INSERT INTO notes VALUES (?, ?, ?, ?, 0, ?, ?, ?, ?, 0, '')");
    const Statement cardRow = collection.Prepare(
        "INSERT INTO cards VALUES (?, ?, ?, 0, ?, 0, 0, 0, ?, 0, 0, 0, 0, 0, 0, 0, 0, '')");
    if (!colRow || !noteRow || !cardRow)
        return fail("its tables");

    std::int64_t position = 0;
    std::set<std::int64_t> cardIds;
    for (std::size_t i = 0; i < cards.size(); ++i) {
        const ExportCard& card = cards[i];
        if (AnkiLeavesOut(card)) {
            out.notes.push_back({card.file, card.line, std::string(kAnkiLeftOutNote)});
            continue;
        }
        const std::int64_t id = firstId + position;
        ++position;
        const std::string question = CardXhtml(card.question);
        const std::string sortText = CardTextWithoutMarkup(question);
        if (!(Row(noteRow.get()) << id << guids[i] << kNotetypeId << seconds
                                 << " " + AnkiTag(card.file) + " "
                                 << question + '\x1F' + CardXhtml(card.answer) << sortText
                                 << FieldChecksum(sortText))
                 .Insert() ||
            !(Row(cardRow.get()) << CardId(guids[i], cardIds) << id << deckId << seconds
                                 << position)
                 .Insert())
            return fail("a card");
        ++out.cards;
    }
    if (!(Row(colRow.get()) << seconds - seconds % kSecondsPerDay << firstId << firstId
                            << ConfigJson(deckId, static_cast<std::size_t>(position))
                            << NotetypeJson(deckId, seconds) << DeckJson(deckId, deckName, seconds)
                            << DeckOptionsJson(seconds))
             .Insert())
        return fail("the collection's settings");

    std::string database;
    if (!collection.Finish(database))
        return fail("the database file");
    Result<std::string> package =
        ZipWriter({{"collection.anki2", std::move(database)}, {"media", "{}"}}, seconds);
    if (!package)
        return Result<ExportText>::Refused("Cannot make the Anki package: " + package.reason());
    out.text = std::move(package).value();
    return Result<ExportText>::Made(std::move(out));
}
