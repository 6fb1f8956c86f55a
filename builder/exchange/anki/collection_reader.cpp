#include "builder/exchange/anki/collection_reader.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string_view>
#include <vector>

#include "builder/common/message_text.h"
#include "builder/exchange/anki/protobuf_field.h"
#include "core/utf8_repair.h"
#include "core/utf8_validation.h"

namespace {

// Decks of one package made into quiz files; the notes of further decks are reported.
constexpr std::size_t kMaxPackageDecks = 256;
// Bytes kept of each field that becomes a card text: past the read limit, so that the card
// builder still sees that the field was cut.
constexpr std::size_t kKeptFieldBytes = kMaxDeckFieldBytes + 4;
constexpr int kReadChunkBytes = 64 * 1024;
constexpr char kFieldSeparator = '\x1f';
// Fields of a note that become card texts (the question and the answer).
constexpr std::size_t kCardFields = 2;

struct SqliteCloser {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};
struct StatementFinaliser {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
struct BlobCloser {
    void operator()(sqlite3_blob* blob) const { sqlite3_blob_close(blob); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinaliser>;
using Blob = std::unique_ptr<sqlite3_blob, BlobCloser>;

// SQLite's heap limit while a collection is read; the ones before it afterwards (a hard
// limit lowers the soft one with it).
class HeapLimit {
  public:
    HeapLimit()
        : softBefore_(sqlite3_soft_heap_limit64(-1)),
          hardBefore_(sqlite3_hard_heap_limit64(kMaxCollectionHeapBytes)) {}
    ~HeapLimit() {
        sqlite3_hard_heap_limit64(hardBefore_);
        sqlite3_soft_heap_limit64(softBefore_);
    }
    HeapLimit(const HeapLimit&) = delete;
    HeapLimit& operator=(const HeapLimit&) = delete;

  private:
    sqlite3_int64 softBefore_;
    sqlite3_int64 hardBefore_;
};

struct CardSides {
    std::size_t question = 0;  // the fields, by their place in the note
    std::size_t answer = 1;
};

// Only a note's first card and a reverse card are read: the templates after them are not.
constexpr std::size_t kTemplatesRead = 2;

struct NoteKind {
    std::string name;
    std::int64_t kind = 0;            // 0 standard, 1 cloze
    std::vector<std::string> fields;  // names, by ord
    // The question and answer formats of the first kTemplatesRead templates, by ord.
    std::vector<std::pair<std::string, std::string>> templates;
    std::vector<CardSides> sides;  // of those templates' cards (SidesOf)
};

// The first field that `format` shows, not counting `except`, or npos: the field named by a
// {{Name}} or {{filter:Name}} (such as {{type:Name}}); conditionals and section ends
// ({{#Name}}, {{^Name}}, {{/Name}}) and comments show none, nor does {{FrontSide}}, which
// repeats the question. One pass over the format, whatever it holds.
std::size_t FirstShownField(std::string_view format,
                            const std::map<std::string_view, std::size_t>& fields,
                            std::size_t except) {
    std::size_t at = 0;
    while (true) {
        const std::size_t open = format.find("{{", at);
        const std::size_t close =
            open == std::string_view::npos ? open : format.find("}}", open + 2);
        if (close == std::string_view::npos)
            return std::string::npos;
        std::string_view token = format.substr(open + 2, close - open - 2);
        at = close + 2;
        if (token.empty() || token.find_first_of("#^/!") == 0)
            continue;
        if (const std::size_t colon = token.rfind(':'); colon != std::string_view::npos)
            token.remove_prefix(colon + 1);
        while (!token.empty() && token.front() == ' ')
            token.remove_prefix(1);
        while (!token.empty() && token.back() == ' ')
            token.remove_suffix(1);
        if (const auto field = fields.find(token); field != fields.end() && field->second != except)
            return field->second;
    }
}

// The sides of the card of template `ord`, as Anki renders it: the question is the field
// that the template's question format shows first, the answer the first other field that
// its answer format shows. A format that shows no field of the note type leaves the sides
// of a first card: first field, second field.
CardSides SidesOf(const NoteKind& kind, std::size_t ord,
                  const std::map<std::string_view, std::size_t>& fields) {
    CardSides sides;
    if (ord >= kind.templates.size())
        return sides;
    const auto& [questionFormat, answerFormat] = kind.templates[ord];
    const std::size_t question = FirstShownField(questionFormat, fields, std::string::npos);
    if (question == std::string::npos)
        return sides;
    sides.question = question;
    const std::size_t answer = FirstShownField(answerFormat, fields, question);
    sides.answer = answer != std::string::npos ? answer : question == 0 ? 1 : 0;
    return sides;
}

// Each note type's card sides, once for all its notes.
void FindSides(std::map<std::int64_t, NoteKind>& kinds) {
    for (auto& [id, kind] : kinds) {
        // Only the first two fields become a card's texts (the rest are dropped, and said
        // so): a template that shows another field first takes the first of those two it shows.
        std::map<std::string_view, std::size_t> fields;
        for (std::size_t i = 0; i < kind.fields.size() && i < kCardFields; ++i)
            fields.emplace(kind.fields[i], i);
        for (std::size_t ord = 0; ord < kTemplatesRead; ++ord)
            kind.sides.push_back(SidesOf(kind, ord, fields));
    }
}

std::string ColumnText(sqlite3_stmt* statement, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return text == nullptr
               ? std::string()
               : std::string(text,
                             static_cast<std::size_t>(sqlite3_column_bytes(statement, column)));
}

std::string ColumnBlob(sqlite3_stmt* statement, int column) {
    const void* blob = sqlite3_column_blob(statement, column);
    return blob == nullptr
               ? std::string()
               : std::string(static_cast<const char*>(blob),
                             static_cast<std::size_t>(sqlite3_column_bytes(statement, column)));
}

// The path as an SQLite URI that opens the file as immutable: no lock, and no journal, WAL
// or shared-memory file is ever made beside it, whatever journal mode it was left in.
std::string ImmutableUri(const std::string& path) {
    std::string uri = "file:";
    for (const char c : path) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '/' || c == '.' || c == '-' || c == '_' ||
                           c == '~';
        if (plain) {
            uri += c;
            continue;
        }
        char escaped[4];
        std::snprintf(escaped, sizeof escaped, "%%%02X", static_cast<unsigned char>(c));
        uri += escaped;
    }
    return uri + "?immutable=1";
}

class Collection {
  public:
    Result<> Open(UnpackedCollection& unpacked) {
        Result<std::string> path = unpacked.Name();
        if (!path)
            return Result<>::Refused(path.reason());
        sqlite3* db = nullptr;
        const int status =
            sqlite3_open_v2(ImmutableUri(path.value()).c_str(), &db,
                            SQLITE_OPEN_READONLY | SQLITE_OPEN_NOFOLLOW | SQLITE_OPEN_URI, nullptr);
        db_.reset(db);
        if (status == SQLITE_OK) {
            sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
            sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
            sqlite3_limit(db, SQLITE_LIMIT_LENGTH, static_cast<int>(kMaxCollectionBytes / 4));
            // The first read opens the file for good; its name is not needed after it.
            sqlite3_exec(db, "pragma schema_version", nullptr, nullptr, nullptr);
        }
        unpacked.Unname();
        if (status != SQLITE_OK)
            return Result<>::Refused("its collection cannot be opened: " +
                                     std::string(sqlite3_errstr(status)));
        return Result<>::Made();
    }

    sqlite3* Db() const { return db_.get(); }

    Statement Prepare(const char* sql) {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db_.get(), sql, -1, &statement, nullptr);
        return Statement(statement);
    }

    bool HasTable(const char* name) {
        const Statement statement =
            Prepare("select 1 from sqlite_schema where type = 'table' and name = ?");
        if (!statement)
            return false;
        sqlite3_bind_text(statement.get(), 1, name, -1, SQLITE_STATIC);
        return sqlite3_step(statement.get()) == SQLITE_ROW;
    }

    // Why `what` cannot be read, from SQLite's last error: too large when it ran out of
    // the memory it is given.
    std::string Failure(std::string_view what) const {
        const int code = sqlite3_errcode(db_.get());
        if (code == SQLITE_NOMEM || code == SQLITE_TOOBIG)
            return "its collection is too large to read: " + std::string(what) +
                   " would take more than the " + std::to_string(kMaxCollectionHeapBytes) +
                   " bytes of memory a collection is read in";
        return std::string(what) + " cannot be read: " + sqlite3_errmsg(db_.get());
    }

  private:
    std::unique_ptr<sqlite3, SqliteCloser> db_;
};

// Why the table `name` is not one that is read, or empty: a view or virtual table, or a
// table with a column that SQLite computes as it is read. Anki's collections have none of
// them, and a computed column costs what its expression makes it cost, for every row.
std::string ComputedTableRefusal(Collection& collection, const char* name) {
    const Statement kind = collection.Prepare(
        "select type = 'table' and sql not like 'create virtual table%' from sqlite_schema "
        "where lower(name) = lower(?)");
    if (!kind)
        return collection.Failure("its tables");
    sqlite3_bind_text(kind.get(), 1, name, -1, SQLITE_STATIC);
    if (sqlite3_step(kind.get()) == SQLITE_ROW && sqlite3_column_int(kind.get(), 0) == 0)
        return "its " + std::string(name) +
               " table is a view or a virtual table, which Anki's collections never have";
    const Statement columns =
        collection.Prepare("select name from pragma_table_xinfo(?) where hidden != 0");
    if (!columns)
        return collection.Failure("its tables");
    sqlite3_bind_text(columns.get(), 1, name, -1, SQLITE_STATIC);
    if (sqlite3_step(columns.get()) == SQLITE_ROW)
        return "its " + std::string(name) + " table computes its column " +
               QuotedName(ColumnText(columns.get(), 0)) +
               " (a generated column), which Anki's collections never have";
    return {};
}

// The legacy form's JSON in col.`column` is read only up to kMaxCollectionJsonBytes.
Result<> JsonWithinLimit(Collection& collection, const char* column, const std::string& what) {
    const Statement rows = collection.Prepare("select rowid from col order by rowid limit 1");
    if (!rows)
        return Result<>::Refused(collection.Failure(what));
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(rows.get())) == SQLITE_ROW) {
        sqlite3_blob* opened = nullptr;
        if (sqlite3_blob_open(collection.Db(), "main", "col", column,
                              sqlite3_column_int64(rows.get(), 0), 0, &opened) != SQLITE_OK) {
            sqlite3_blob_close(opened);
            continue;  // no text, which the JSON functions read as none
        }
        const Blob blob(opened);
        const auto bytes = static_cast<std::size_t>(sqlite3_blob_bytes(blob.get()));
        if (bytes > kMaxCollectionJsonBytes)
            return Result<>::Refused(what + " take " + std::to_string(bytes) +
                                     " bytes, more than the " +
                                     std::to_string(kMaxCollectionJsonBytes) + " that are read");
    }
    if (step != SQLITE_DONE)
        return Result<>::Refused(collection.Failure(what));
    return Result<>::Made();
}

// The fields and templates of a note type come in the order of their ords.
void AddField(std::map<std::int64_t, NoteKind>& kinds, std::int64_t id, std::string name) {
    if (const auto kind = kinds.find(id); kind != kinds.end())
        kind->second.fields.push_back(std::move(name));
}

void AddTemplate(std::map<std::int64_t, NoteKind>& kinds, std::int64_t id, std::string question,
                 std::string answer) {
    if (const auto kind = kinds.find(id);
        kind != kinds.end() && kind->second.templates.size() < kTemplatesRead)
        kind->second.templates.emplace_back(std::move(question), std::move(answer));
}

using NoteKinds = std::map<std::int64_t, NoteKind>;

// Steps `statement` through its rows, each given to `row`; false when SQLite fails.
template <typename Row>
bool EachRow(const Statement& statement, Row row) {
    if (!statement)
        return false;
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(statement.get())) == SQLITE_ROW)
        row(statement.get());
    return step == SQLITE_DONE;
}

Result<NoteKinds> LegacyNoteKinds(Collection& collection) {
    const std::string what = "its note types (col.models)";
    if (Result<> bounded = JsonWithinLimit(collection, "models", what); !bounded)
        return Result<NoteKinds>::Refused(bounded.reason());
    NoteKinds kinds;
    const Statement statement = collection.Prepare(
        "select cast(json_extract(m.value, '$.id') as integer), json_extract(m.value, '$.name'), "
        "json_extract(m.value, '$.type') from (select models from col order by rowid limit 1) "
        "as c, json_each(c.models) as m");
    if (!statement)
        return Result<NoteKinds>::Refused(collection.Failure(what));
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(statement.get())) == SQLITE_ROW) {
        NoteKind& kind = kinds[sqlite3_column_int64(statement.get(), 0)];
        kind.name = ColumnText(statement.get(), 1);
        kind.kind = sqlite3_column_int64(statement.get(), 2);
    }
    if (step != SQLITE_DONE)
        return Result<NoteKinds>::Refused(collection.Failure(what));
    // A note type's fields and templates, in the order of their arrays.
    const bool read =
        EachRow(collection.Prepare(
                    "select cast(json_extract(m.value, '$.id') as integer), f.key, "
                    "json_extract(f.value, '$.name') from (select models from col order by "
                    "rowid limit 1) as c, json_each(c.models) as m, json_each(m.value, '$.flds') "
                    "as f order by 1, 2"),
                [&](sqlite3_stmt* row) {
                    AddField(kinds, sqlite3_column_int64(row, 0), ColumnText(row, 2));
                }) &&
        EachRow(collection.Prepare(
                    "select cast(json_extract(m.value, '$.id') as integer), t.key, "
                    "json_extract(t.value, '$.qfmt'), json_extract(t.value, '$.afmt') from "
                    "(select models from col order by rowid limit 1) as c, json_each(c.models) "
                    "as m, json_each(m.value, '$.tmpls') as t where t.key < 2 order by 1, 2"),
                [&](sqlite3_stmt* row) {
                    AddTemplate(kinds, sqlite3_column_int64(row, 0), ColumnText(row, 2),
                                ColumnText(row, 3));
                });
    if (!read)
        return Result<NoteKinds>::Refused(collection.Failure(what));
    return Result<NoteKinds>::Made(std::move(kinds));
}

Result<NoteKinds> CurrentNoteKinds(Collection& collection) {
    NoteKinds kinds;
    const bool read =
        EachRow(collection.Prepare("select id, name, config from notetypes"),
                [&](sqlite3_stmt* row) {
                    NoteKind& kind = kinds[sqlite3_column_int64(row, 0)];
                    kind.name = ColumnText(row, 1);
                    const ProtobufValue type = ProtobufField(ColumnBlob(row, 2), 1);
                    kind.kind = type.found ? static_cast<std::int64_t>(type.varint) : 0;
                }) &&
        EachRow(collection.Prepare("select ntid, ord, name from fields order by ntid, ord"),
                [&](sqlite3_stmt* row) {
                    AddField(kinds, sqlite3_column_int64(row, 0), ColumnText(row, 2));
                }) &&
        // A template's config holds its question format in field 1 and its answer format in 2.
        EachRow(collection.Prepare(
                    "select ntid, ord, config from templates where ord < 2 order by ntid, ord"),
                [&](sqlite3_stmt* row) {
                    const std::string config = ColumnBlob(row, 2);
                    AddTemplate(kinds, sqlite3_column_int64(row, 0),
                                std::string(ProtobufField(config, 1).bytes),
                                std::string(ProtobufField(config, 2).bytes));
                });
    if (!read)
        return Result<NoteKinds>::Refused(collection.Failure("its note types"));
    return Result<NoteKinds>::Made(std::move(kinds));
}

using DeckNameMap = std::map<std::int64_t, std::string>;

// SQLite's JSON functions end a string at an escaped NUL ("a\u0000b" reads as "a"): the
// escape is read as a noncharacter that no deck name holds, and made NUL again after.
constexpr std::string_view kEscapedNulStandIn = "\xEF\xBF\xBE";  // U+FFFE
constexpr const char* kLegacyDeckNames =
    "select cast(json_extract(d.value, '$.id') as integer), "
    "json_extract(replace(d.value, '\\u0000', '\\ufffe'), '$.name') from (select decks from "
    "col order by rowid limit 1) as c, json_each(c.decks) as d";

void ReplaceAll(std::string& text, std::string_view from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

Result<DeckNameMap> DeckNames(Collection& collection, bool legacy) {
    const std::string what = legacy ? "its decks (col.decks)" : "its decks";
    if (legacy) {
        if (Result<> bounded = JsonWithinLimit(collection, "decks", what); !bounded)
            return Result<DeckNameMap>::Refused(bounded.reason());
    }
    DeckNameMap names;
    const bool read =
        EachRow(collection.Prepare(legacy ? kLegacyDeckNames : "select id, name from decks"),
                [&](sqlite3_stmt* row) {
                    std::string name = ColumnText(row, 1);
                    if (legacy)
                        ReplaceAll(name, kEscapedNulStandIn, std::string(1, '\0'));
                    // The current form keeps a nested deck's path with a unit separator
                    // between names.
                    ReplaceAll(name, std::string_view(&kFieldSeparator, 1), "::");
                    names[sqlite3_column_int64(row, 0)] = std::move(name);
                });
    if (!read)
        return Result<DeckNameMap>::Refused(collection.Failure(what));
    return Result<DeckNameMap>::Made(std::move(names));
}

// What of a note becomes cards: its first two fields, read up to kKeptFieldBytes each.
struct NoteText {
    std::array<std::string, kCardFields> fields;
    std::array<bool, kCardFields> cut{};  // the field goes on past its kept bytes
    bool moreText = false;                // a field after the second holds text
    bool tooManyFields = false;           // fields after kMaxNoteFields were not read
    bool tagged = false;
};

// The text columns of notes, read in place through SQLite's incremental reading: a field
// of any length costs the bytes kept of it, and a note of any number of fields the fields
// looked at.
class NoteReader {
  public:
    explicit NoteReader(Collection& collection)
        : collection_(collection), chunk_(kReadChunkBytes) {}

    // False when SQLite fails; a value that is no text reads as an empty one.
    bool Read(sqlite3_int64 row, NoteText& note) {
        note = NoteText{};
        std::size_t field = 0;
        const bool fieldsRead = Each(fields_, "flds", row, [&](std::string_view bytes) {
            while (true) {
                const std::size_t end = bytes.find(kFieldSeparator);
                const std::string_view piece = bytes.substr(0, end);
                if (field < kCardFields) {
                    std::string& kept = note.fields[field];
                    const std::size_t room = kKeptFieldBytes - kept.size();
                    kept.append(piece.substr(0, room));
                    note.cut[field] = note.cut[field] || piece.size() > room;
                } else if (!piece.empty()) {
                    note.moreText = true;
                }
                if (end == std::string_view::npos)
                    return true;
                bytes.remove_prefix(end + 1);
                if (++field == kMaxNoteFields) {
                    note.tooManyFields = true;
                    return false;
                }
            }
        });
        const bool tagsRead = Each(tags_, "tags", row, [&](std::string_view bytes) {
            note.tagged = bytes.find_first_not_of(" \t\n") != std::string_view::npos;
            return !note.tagged;
        });
        return fieldsRead && tagsRead;
    }

  private:
    // Gives the bytes of notes.`column` of `row` to `take` in chunks, while it asks for
    // more. The handle is kept from note to note, moved to each row.
    template <typename Take>
    bool Each(Blob& blob, const char* column, sqlite3_int64 row, Take take) {
        if (blob && sqlite3_blob_reopen(blob.get(), row) != SQLITE_OK)
            blob.reset();  // a value that is no text leaves the handle unusable
        if (!blob) {
            sqlite3_blob* opened = nullptr;
            const int status =
                sqlite3_blob_open(collection_.Db(), "main", "notes", column, row, 0, &opened);
            if (status != SQLITE_OK) {
                sqlite3_blob_close(opened);
                return status == SQLITE_ERROR;  // a value of another type; else a failure
            }
            blob.reset(opened);
        }
        const int size = sqlite3_blob_bytes(blob.get());
        for (int at = 0; at < size;) {
            const int length = std::min(kReadChunkBytes, size - at);
            if (sqlite3_blob_read(blob.get(), chunk_.data(), length, at) != SQLITE_OK)
                return false;
            if (!take(std::string_view(chunk_.data(), static_cast<std::size_t>(length))))
                return true;
            at += length;
        }
        return true;
    }

    Collection& collection_;
    std::vector<char> chunk_;
    Blob fields_;
    Blob tags_;
};

constexpr std::array<const char*, kCardFields> kFieldNames = {"question", "answer"};

// Why the note's text cannot become cards, by the rules of the text import (no NUL byte,
// UTF-8 only), or empty.
std::string FieldTextRefusal(const NoteText& note) {
    for (std::size_t i = 0; i < kCardFields; ++i) {
        const std::string& field = note.fields[i];
        if (field.find('\0') != std::string::npos)
            return "note left out: its " + std::string(kFieldNames[i]) +
                   " holds a NUL byte, which no text holds";
        const InvalidUtf8 invalid = FindInvalidUtf8(field);
        // A character that the kept bytes cut in two is cut again at its start later.
        const bool cutCharacter = note.cut[i] && invalid.offset != std::string::npos &&
                                  invalid.offset + invalid.length == field.size() &&
                                  invalid.length < 4;
        if (invalid.offset != std::string::npos && !cutCharacter)
            return "note left out: byte " + ShownByte(field[invalid.offset]) + " of its " +
                   kFieldNames[i] + " is not UTF-8, and a package's fields are UTF-8 text";
    }
    return {};
}

// A deck's name by the rules of the text import: a NUL byte made "_", bytes that are not
// UTF-8 made U+FFFD; what was repaired, or empty.
std::string RepairedDeckName(std::string& name) {
    std::string repairs;
    const std::string shown = QuotedName(name);
    if (name.find('\0') != std::string::npos) {
        std::replace(name.begin(), name.end(), '\0', '_');
        repairs = "the name of the deck " + shown +
                  " holds a NUL byte, which no text holds: it is made \"_\"";
    }
    if (const InvalidUtf8 invalid = FindInvalidUtf8(name); invalid.offset != std::string::npos) {
        std::string repaired(name.size() * kMaxRepairedBytesPerByte, '\0');
        repaired.resize(RepairUtf8(name, repaired.data()));
        repairs += std::string(repairs.empty() ? "" : "; ") + "the name of the deck " + shown +
                   " is not UTF-8 (byte " + ShownByte(name[invalid.offset]) +
                   "): each byte that is not is made U+FFFD";
        name = std::move(repaired);
    }
    return repairs;
}

class PackageDecks {
  public:
    PackageDecks(PackageContents& read, DeckNameMap names, std::size_t budget)
        : read_(read), names_(std::move(names)), budget_(budget) {}

    // The builder of the deck `id`, or null when the package has too many decks.
    DeckCardBuilder* For(std::int64_t id, std::size_t note) {
        if (const auto found = entries_.find(id); found != entries_.end()) {
            last_ = &found->second;
            return last_->builder.get();
        }
        if (entries_.size() == kMaxPackageDecks) {
            if (!tooMany_) {
                tooMany_ = true;
                overflowNote_ = note;
            }
            return nullptr;
        }
        const auto name = names_.find(id);
        auto deck = std::make_unique<PackageDeck>();
        deck->name = name == names_.end() ? "Deck " + std::to_string(id) : name->second;
        Entry entry{deck.get(),
                    std::make_unique<DeckCardBuilder>(deck->cards, deck->losses, read_.drops)};
        if (std::string repairs = RepairedDeckName(deck->name); !repairs.empty())
            entry.builder->Lose(note, std::move(repairs));
        decks_.push_back(std::move(deck));
        last_ = &entries_.emplace(id, std::move(entry)).first->second;
        return last_->builder.get();
    }

    // Counts what the last note added to its deck toward the budget of the whole package;
    // past it, nothing more is read, with a line at `note`.
    void Count(std::size_t note) {
        if (last_ == nullptr)
            return;
        Entry& entry = *last_;
        for (; entry.countedCards < entry.deck->cards.size(); ++entry.countedCards) {
            const DeckCard& card = entry.deck->cards[entry.countedCards];
            spent_ += sizeof card + card.question.size() + card.answer.size();
        }
        for (; entry.countedLosses < entry.deck->losses.size(); ++entry.countedLosses)
            spent_ += sizeof(DeckLoss) + entry.deck->losses[entry.countedLosses].message.size();
        if (spent_ > budget_ && !spent()) {
            overBudget_ = true;
            entry.deck->losses.push_back(
                {note, "cards left out from here on: a package is read up to " +
                           std::to_string(budget_) + " bytes of cards and report lines (" +
                           std::to_string(kMaxPackageCardBytes) +
                           " and twice its own size), and the rest of it is not read"});
            entry.countedLosses = entry.deck->losses.size();
        }
    }

    bool AllFull() const {
        return spent() ||
               (tooMany_ && std::all_of(entries_.begin(), entries_.end(), [](const auto& entry) {
                    return entry.second.builder->Full();
                }));
    }

    void Finish() {
        for (auto& deck : decks_)
            read_.decks.push_back(std::move(*deck));
        std::sort(read_.decks.begin(), read_.decks.end(),
                  [](const PackageDeck& a, const PackageDeck& b) { return a.name < b.name; });
        if (tooMany_ && !read_.decks.empty()) {
            read_.decks.back().losses.push_back(
                {overflowNote_,
                 "notes of further decks left out from here on: a package is read "
                 "up to " +
                     std::to_string(kMaxPackageDecks) + " decks"});
        }
    }

  private:
    struct Entry {
        PackageDeck* deck;
        std::unique_ptr<DeckCardBuilder> builder;
        std::size_t countedCards = 0;
        std::size_t countedLosses = 0;
    };

    bool spent() const { return overBudget_; }

    PackageContents& read_;
    DeckNameMap names_;
    std::vector<std::unique_ptr<PackageDeck>> decks_;
    std::map<std::int64_t, Entry> entries_;
    Entry* last_ = nullptr;
    bool tooMany_ = false;
    std::size_t overflowNote_ = 0;
    std::size_t budget_;
    std::size_t spent_ = 0;
    bool overBudget_ = false;
};

void AddSkippedKind(DeckDrops& drops, const std::string& kind) {
    DeckDrops one;
    one.skippedKinds.emplace_back(kind, 1);
    drops.Add(one);
}

// Why the collection's tables are not read, or empty.
std::string TablesRefusal(Collection& collection, bool current) {
    if (!collection.HasTable("notes") || !collection.HasTable("cards") ||
        (!current && !collection.HasTable("col")))
        return "its collection has no notes and cards tables of Anki's";
    const Statement encoding = collection.Prepare("pragma encoding");
    if (encoding && sqlite3_step(encoding.get()) == SQLITE_ROW &&
        ColumnText(encoding.get(), 0) != "UTF-8")
        return "its collection's text is " + ColumnText(encoding.get(), 0) +
               ", and Anki's collections are UTF-8";
    constexpr std::array<const char*, 3> kLegacyTables = {"notes", "cards", "col"};
    constexpr std::array<const char*, 6> kCurrentTables = {"notes",  "cards",     "notetypes",
                                                           "fields", "templates", "decks"};
    for (const char* table :
         current ? std::vector<const char*>(kCurrentTables.begin(), kCurrentTables.end())
                 : std::vector<const char*>(kLegacyTables.begin(), kLegacyTables.end())) {
        if (std::string refusal = ComputedTableRefusal(collection, table); !refusal.empty())
            return refusal;
    }
    // Anki's notes.id is the table's row id: unique, so each card joins one note (an id of
    // many notes would make the join the product of them).
    const Statement key = collection.Prepare(
        "select count(*) = 1 and sum(lower(name) = 'id' and lower(type) = 'integer') = 1 from "
        "pragma_table_info('notes') where pk > 0");
    if (!key || sqlite3_step(key.get()) != SQLITE_ROW || sqlite3_column_int(key.get(), 0) != 1)
        return "its notes table is keyed by something other than an integer id, which Anki's "
               "collections never are";
    return {};
}

PackageRead ReadCollection(Collection& collection, std::size_t packageBytes) {
    PackageContents read;
    const bool current = collection.HasTable("notetypes");
    if (std::string refusal = TablesRefusal(collection, current); !refusal.empty())
        return PackageRefusal(std::move(refusal));
    Result<NoteKinds> kindsRead =
        current ? CurrentNoteKinds(collection) : LegacyNoteKinds(collection);
    if (!kindsRead)
        return PackageRefusal(kindsRead.reason());
    NoteKinds& kinds = kindsRead.value();
    FindSides(kinds);
    Result<DeckNameMap> names = DeckNames(collection, !current);
    if (!names)
        return PackageRefusal(names.reason());
    PackageDecks decks(read, std::move(names).value(), kMaxPackageCardBytes + 2 * packageBytes);
    // Only ids are sorted: each note's text is read once, in place, when its first card
    // comes. The cross join keeps the cards outside, each finding its note by its row id,
    // whatever statistics the collection holds to lead SQLite's planner elsewhere.
    const Statement cards = collection.Prepare(
        "select c.nid, c.ord, c.did, n.rowid, n.mid from cards c cross join notes n on n.id = "
        "c.nid "
        "order by c.nid, c.ord");
    if (!cards)
        return PackageRefusal(collection.Failure("its notes and cards"));
    NoteReader reader(collection);
    NoteText text;
    std::int64_t noteId = 0;
    std::size_t note = 0;
    std::size_t noteCards = 0;
    bool firstRow = true;
    bool skipNote = false;
    bool textRead = false;
    std::string firstField;  // of the first note, to tell Anki's placeholder collection
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(cards.get())) == SQLITE_ROW) {
        decks.Count(note);
        if (decks.AllFull())
            break;
        const std::int64_t id = sqlite3_column_int64(cards.get(), 0);
        const bool newNote = firstRow || id != noteId;
        firstRow = false;
        noteId = id;
        const auto kind = kinds.find(sqlite3_column_int64(cards.get(), 4));
        const std::int64_t ord = sqlite3_column_int64(cards.get(), 1);
        if (newNote) {
            ++note;
            noteCards = 0;
            textRead = false;
            skipNote = kind == kinds.end() || (kind->second.kind != 0 && kind->second.kind != 1);
            if (skipNote) {
                AddSkippedKind(read.drops,
                               kind == kinds.end()
                                   ? "without a note type in the package"
                                   : "of the note type " + QuotedName(kind->second.name));
                continue;
            }
        } else if (skipNote || kind->second.kind == 1) {
            continue;  // skipped, or a cloze note whose first card gave all its cards
        }
        DeckCardBuilder* builder = decks.For(sqlite3_column_int64(cards.get(), 2), note);
        if (builder == nullptr || builder->Full())
            continue;
        if (++noteCards > kMaxNoteCards) {
            if (noteCards == kMaxNoteCards + 1)
                builder->Lose(note, "cards of the note after its " + std::to_string(kMaxNoteCards) +
                                        "th left out: a note is read up to " +
                                        std::to_string(kMaxNoteCards) + " cards");
            continue;
        }
        if (!textRead) {
            if (!reader.Read(sqlite3_column_int64(cards.get(), 3), text))
                return PackageRefusal(collection.Failure("its notes"));
            textRead = true;
            if (note == 1)
                firstField = text.fields[0];
            if (std::string refusal = FieldTextRefusal(text); !refusal.empty()) {
                builder->LeaveOut(note, std::move(refusal));
                skipNote = true;
                continue;
            }
            if (text.tagged)
                ++read.drops.notesWithTags;
            if (text.moreText)
                ++read.drops.notesWithMoreFields;
            if (text.tooManyFields)
                builder->LoseFieldsPastLimit(note);
        }
        const CardSides first = kind->second.sides.at(0);
        const CardSides sides = ord >= 0 && ord < static_cast<std::int64_t>(kTemplatesRead)
                                    ? kind->second.sides.at(static_cast<std::size_t>(ord))
                                    : CardSides{};
        if (kind->second.kind == 1) {
            builder->AddNote(note, text.fields[0], text.fields[1], true);
        } else if (ord == 0) {
            // A note of a standard note type shows typed Cloze syntax as it stands.
            builder->AddNote(note, text.fields[sides.question], text.fields[sides.answer], true,
                             ClozeSyntax::kAsTyped);
        } else if (ord == 1 && sides.question == first.answer && sides.answer == first.question) {
            ++read.drops.reverseCards;
            builder->AddPlainCard(note, text.fields[sides.question], text.fields[sides.answer],
                                  true);
        } else {
            builder->LeaveOut(note,
                              "card " + std::to_string(ord + 1) + " of the note type " +
                                  QuotedName(kind->second.name) +
                                  " left out: only its first card and a reverse card are read");
        }
    }
    if (step != SQLITE_ROW && step != SQLITE_DONE)
        return PackageRefusal(collection.Failure("its notes and cards"));
    decks.Count(note);
    // Current Anki writes, beside the collection of its own form, a legacy collection of
    // one note that asks to update Anki; a package that holds only that has no deck in it.
    if (!current && note == 1 && firstField.find(".colpkg") != std::string::npos)
        return PackageRefusal(PlaceholderCollectionReason());
    decks.Finish();
    return PackageRead::Made(std::move(read));
}

}  // namespace

PackageRead ReadAnkiCollection(UnpackedCollection& unpacked, std::size_t packageBytes) {
    const HeapLimit limit;
    Collection collection;
    if (Result<> opened = collection.Open(unpacked); !opened)
        return PackageRefusal(opened.reason());
    return ReadCollection(collection, packageBytes);
}
