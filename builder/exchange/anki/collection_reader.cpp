/*
 * Turns an Anki collection, an SQLite file at a given path, into decks of question and answer
 * cards. The tables that are present decide which schema is read, and the note types and deck
 * names are loaded into maps by id before any card is looked at. One joined query then walks the
 * cards note by note, and each card that is taken goes to the builder of its deck, which
 * PackageDecks makes when it first meets that deck. What is not carried over is counted in the
 * drops that the decks share, or noted as a loss. PackageDecks::Finish has to come last, as it
 * moves the decks away from their builders.
 */
#include "builder/exchange/anki/collection_reader.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <string_view>

#include "builder/common/message_text.h"
#include "builder/exchange/anki/package_unpack.h"

namespace {

// Decks of one package made into quiz files; the notes of further decks are reported.
constexpr std::size_t kMaxPackageDecks = 256;

// sqlite3_close refuses to close a connection that still has open statements, so a Statement has
// to be gone before the Collection that prepared it.
struct SqliteCloser {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};
struct StatementFinaliser {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinaliser>;

// One field of a protobuf message: the varint or the bytes of field `number`.
bool ProtobufField(std::string_view message, std::uint32_t number, std::uint64_t& varint,
                   std::string_view& bytes) {
    // The first occurrence of the field wins, and only the output that fits its wire type is set.
    // The result in `bytes` is a view into `message`, so the caller has to keep the message alive.
    // False means that the field is absent or that the message is malformed before it; the two are
    // not told apart.
    std::size_t at = 0;
    // Seven bits for each byte, lowest group first, with the high bit set on all but the last:
    // 0xAC 0x02 gives 44 + (2 << 7) = 300. False when the message ends inside the number or ten
    // bytes pass without a last one.
    const auto readVarint = [&](std::uint64_t& value) {
        value = 0;
        for (int shift = 0; at < message.size() && shift < 64; shift += 7) {
            const auto byte = static_cast<unsigned char>(message[at++]);
            value |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
            if ((byte & 0x80) == 0)
                return true;
        }
        return false;
    };
    while (at < message.size()) {
        std::uint64_t key = 0;
        if (!readVarint(key))
            return false;
        // The low three bits are the wire type and the rest is the field number: 0x0A is field 1
        // with a length and bytes, 0x08 is field 1 as a varint.
        const std::uint64_t wireType = key & 7;
        std::uint64_t value = 0;
        if (wireType == 0) {
            if (!readVarint(value))
                return false;
            if ((key >> 3) == number) {
                varint = value;
                return true;
            }
        } else if (wireType == 2) {
            // The length is compared with what is left, not added to `at`, because a huge length
            // would make the sum wrap round and pass the test.
            if (!readVarint(value) || value > message.size() - at)
                return false;
            if ((key >> 3) == number) {
                bytes = message.substr(at, value);
                return true;
            }
            at += value;
        } else if (wireType == 1 || wireType == 5) {
            // Fixed-width values of 8 or 4 bytes are only stepped over: a field stored this way is
            // never returned, even when its number matches.
            const std::size_t width = wireType == 1 ? 8 : 4;
            if (width > message.size() - at)
                return false;
            at += width;
        } else {
            // The remaining wire types give no length to skip by, so the search cannot go on past
            // them.
            return false;
        }
    }
    return false;
}

// The part of a note type that both schemas can supply. A type with no second field or no second
// template leaves that text empty, which ShowsField then answers with false.
struct NoteKind {
    std::string name;
    std::int64_t kind = 0;  // 0 standard, 1 cloze
    std::string secondField;
    std::string reverseQuestion;  // the second template's question, when there is one
};

// True when the template puts in the field itself, either plainly or through a filter. For the
// field "Back", "{{Back}}" and "{{type:Back}}" count, while "{{Back Extra}}" fails on the closing
// braces and "{{#Back}}" on the opening ones.
bool ShowsField(std::string_view format, const std::string& field) {
    // An empty name would be found at every position and would match a bare "{{}}".
    if (field.empty())
        return false;
    for (std::size_t at = format.find(field); at != std::string_view::npos;
         at = format.find(field, at + 1)) {
        // The test of `at` comes first, since `at - 2` would wrap round for a match at the very
        // start of the template.
        const bool opens = at >= 2 && (format.substr(at - 2, 2) == "{{" || format[at - 1] == ':');
        if (opens && format.substr(at + field.size()).starts_with("}}"))
            return true;
    }
    return false;
}

// SQL NULL becomes an empty string. The text is fetched before its length, because fetching may
// convert the value and change its size; taking the length from SQLite also keeps any zero byte
// inside the text.
std::string ColumnText(sqlite3_stmt* statement, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return text == nullptr
               ? std::string()
               : std::string(text,
                             static_cast<std::size_t>(sqlite3_column_bytes(statement, column)));
}

// A zero-length blob also comes back as a null pointer, so it reads as empty just as NULL does.
std::string ColumnBlob(sqlite3_stmt* statement, int column) {
    const void* blob = sqlite3_column_blob(statement, column);
    return blob == nullptr
               ? std::string()
               : std::string(static_cast<const char*>(blob),
                             static_cast<std::size_t>(sqlite3_column_bytes(statement, column)));
}

// Owns the connection. Open has to succeed before the other methods are used, and the statements
// handed out must not outlive the object.
class Collection {
  public:
    bool Open(const std::string& path, std::string& failure) {
        sqlite3* db = nullptr;
        const int status = sqlite3_open_v2(path.c_str(), &db,
                                           SQLITE_OPEN_READONLY | SQLITE_OPEN_NOFOLLOW, nullptr);
        // SQLite usually hands back a connection even when opening fails, and it has to be closed
        // too, so it is owned before the status is looked at.
        db_.reset(db);
        if (status != SQLITE_OK) {
            failure = "its collection cannot be opened: " + std::string(sqlite3_errstr(status));
            return false;
        }
        // The file comes from outside, so its own schema is restricted before the first query: SQL
        // that could deliberately corrupt the file is disabled, and its views and triggers may not
        // call functions that are not marked harmless.
        sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
        sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
        // A text, blob or row above this many bytes makes its query fail instead of being loaded.
        sqlite3_limit(db, SQLITE_LIMIT_LENGTH, static_cast<int>(kMaxCollectionBytes / 4));
        return true;
    }

    // Bad SQL or a missing table gives a null statement, not a failure of its own. The lookup
    // loaders take that as no rows, while ReadCollection reports it through Error for its main
    // query.
    Statement Prepare(const char* sql) {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db_.get(), sql, -1, &statement, nullptr);
        return Statement(statement);
    }

    // Opening does not read the file, so one that is no database is first noticed here: the query
    // cannot be prepared and the table counts as absent.
    bool HasTable(const char* name) {
        const Statement statement =
            Prepare("select 1 from sqlite_schema where type = 'table' and name = ?");
        if (!statement)
            return false;
        sqlite3_bind_text(statement.get(), 1, name, -1, SQLITE_STATIC);
        return sqlite3_step(statement.get()) == SQLITE_ROW;
    }

    // Describes the latest failed call on the connection, so it has to be read before another
    // query is run.
    std::string Error() const { return sqlite3_errmsg(db_.get()); }

  private:
    std::unique_ptr<sqlite3, SqliteCloser> db_;
};

std::map<std::int64_t, NoteKind> LegacyNoteKinds(Collection& collection) {
    std::map<std::int64_t, NoteKind> kinds;
    // Array positions count from 0, so [1] is the second field or template; a type without one
    // yields NULL and so an empty text. The cast lets an id match the integer in notes.mid whether
    // the JSON holds it as a number or as a string.
    const Statement statement = collection.Prepare(
        "select cast(json_extract(m.value, '$.id') as integer), json_extract(m.value, '$.name'), "
        "json_extract(m.value, '$.type'), json_extract(m.value, '$.flds[1].name'), "
        "json_extract(m.value, '$.tmpls[1].qfmt') from col, json_each(col.models) as m");
    while (statement && sqlite3_step(statement.get()) == SQLITE_ROW) {
        NoteKind& kind = kinds[sqlite3_column_int64(statement.get(), 0)];
        kind.name = ColumnText(statement.get(), 1);
        kind.kind = sqlite3_column_int64(statement.get(), 2);
        kind.secondField = ColumnText(statement.get(), 3);
        kind.reverseQuestion = ColumnText(statement.get(), 4);
    }
    return kinds;
}

std::map<std::int64_t, NoteKind> NoteKinds(Collection& collection) {
    std::map<std::int64_t, NoteKind> kinds;
    const Statement types = collection.Prepare("select id, name, config from notetypes");
    while (types && sqlite3_step(types.get()) == SQLITE_ROW) {
        NoteKind& kind = kinds[sqlite3_column_int64(types.get(), 0)];
        kind.name = ColumnText(types.get(), 1);
        std::uint64_t value = 0;
        std::string_view unused;
        const std::string config = ColumnBlob(types.get(), 2);
        // Protobuf usually leaves out a value of zero, so a missing field 1 means a standard note
        // type.
        kind.kind = ProtobufField(config, 1, value, unused) ? static_cast<std::int64_t>(value) : 0;
    }
    const Statement fields = collection.Prepare("select ntid, name from fields where ord = 1");
    while (fields && sqlite3_step(fields.get()) == SQLITE_ROW) {
        // A field whose note type is not in the map is passed over; indexing with [] would add a
        // nameless type and make its notes look readable.
        if (const auto kind = kinds.find(sqlite3_column_int64(fields.get(), 0));
            kind != kinds.end())
            kind->second.secondField = ColumnText(fields.get(), 1);
    }
    const Statement templates =
        collection.Prepare("select ntid, config from templates where ord = 1");
    while (templates && sqlite3_step(templates.get()) == SQLITE_ROW) {
        const auto kind = kinds.find(sqlite3_column_int64(templates.get(), 0));
        std::uint64_t unused = 0;
        std::string_view question;
        const std::string config = ColumnBlob(templates.get(), 1);
        // `question` points into `config`, which lives for this row only, so the text is copied
        // into the note type here.
        if (kind != kinds.end() && ProtobufField(config, 1, unused, question))
            kind->second.reverseQuestion = question;
    }
    return kinds;
}

std::map<std::int64_t, std::string> DeckNames(Collection& collection, bool legacy) {
    std::map<std::int64_t, std::string> names;
    const Statement statement = collection.Prepare(
        legacy ? "select cast(json_extract(d.value, '$.id') as integer), "
                 "json_extract(d.value, '$.name') from col, json_each(col.decks) as d"
               : "select id, name from decks");
    while (statement && sqlite3_step(statement.get()) == SQLITE_ROW) {
        std::string name = ColumnText(statement.get(), 1);
        // The current form keeps a nested deck's path with a unit separator between names.
        for (std::size_t at = name.find('\x1f'); at != std::string::npos; at = name.find('\x1f'))
            name.replace(at, 1, "::");
        // A name such as "Languages", 0x1F, "French" is stored as "Languages::French", the way the
        // legacy form already writes nested decks.
        names[sqlite3_column_int64(statement.get(), 0)] = std::move(name);
    }
    return names;
}

// Empty fields are kept so that positions stay right: "a", 0x1F, 0x1F, "b" gives three fields. An
// empty text gives one empty field, so the result is never empty.
std::vector<std::string> SplitFields(const std::string& joined) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = joined.find('\x1f', start);
        fields.push_back(joined.substr(start, end == std::string::npos ? end : end - start));
        if (end == std::string::npos)
            return fields;
        start = end + 1;
    }
}

// Makes decks as cards ask for them, so a deck of the collection without any readable card does
// not appear in the result.
class PackageDecks {
  public:
    PackageDecks(PackageContents& read, std::map<std::int64_t, std::string> names)
        : read_(read), names_(std::move(names)) {}

    // The builder of the deck `id`, or null when the package has too many decks.
    DeckCardBuilder* For(std::int64_t id, std::size_t note) {
        // Looked up before the limit is tested, so decks that already have a builder go on taking
        // cards after further ones are turned away.
        if (const auto found = builders_.find(id); found != builders_.end())
            return found->second.get();
        if (builders_.size() == kMaxPackageDecks) {
            if (!tooMany_) {
                tooMany_ = true;
                overflowNote_ = note;
            }
            return nullptr;
        }
        // A card may name a deck that the collection does not list; it is then called by its
        // number, such as "Deck 42".
        const auto name = names_.find(id);
        auto deck = std::make_unique<PackageDeck>();
        deck->name = name == names_.end() ? "Deck " + std::to_string(id) : name->second;
        // The builder is given references into the deck, which is held by pointer so that it stays
        // in place while decks_ grows.
        auto builder = std::make_unique<DeckCardBuilder>(deck->cards, deck->losses, read_.drops);
        DeckCardBuilder* made = builder.get();
        decks_.push_back(std::move(deck));
        builders_.emplace(id, std::move(builder));
        return made;
    }

    // Full builders alone are no reason to stop, since a later card could still open a new deck.
    // Once the limit has turned a deck away that cannot happen, and the rest of the rows would add
    // nothing.
    bool AllFull() const {
        return tooMany_ && std::all_of(builders_.begin(), builders_.end(),
                                       [](const auto& entry) { return entry.second->Full(); });
    }

    void Finish() {
        for (auto& deck : decks_)
            read_.decks.push_back(std::move(*deck));
        std::sort(read_.decks.begin(), read_.decks.end(),
                  [](const PackageDeck& a, const PackageDeck& b) { return a.name < b.name; });
        // Added after the sort, so that the message lands on the deck that comes last by name and
        // not on the one made last.
        if (tooMany_ && !read_.decks.empty()) {
            read_.decks.back().losses.push_back(
                {overflowNote_,
                 "notes of further decks left out from here on: a package is read "
                 "up to " +
                     std::to_string(kMaxPackageDecks) + " decks"});
        }
    }

  private:
    PackageContents& read_;
    std::map<std::int64_t, std::string> names_;
    std::vector<std::unique_ptr<PackageDeck>> decks_;
    std::map<std::int64_t, std::unique_ptr<DeckCardBuilder>> builders_;
    bool tooMany_ = false;
    std::size_t overflowNote_ = 0;
};

void AddSkippedKind(DeckDrops& drops, const std::string& kind) {
    DeckDrops one;
    one.skippedKinds.emplace_back(kind, 1);
    drops.Add(one);
}

PackageRead ReadCollection(Collection& collection) {
    PackageContents read;
    // The notetypes table marks the current form. The legacy one has its note types and decks in
    // col, which is why that table is required only then.
    const bool current = collection.HasTable("notetypes");
    if (!collection.HasTable("notes") || !collection.HasTable("cards") ||
        (!current && !collection.HasTable("col")))
        return PackageRefusal("its collection has no notes and cards tables of Anki's");
    std::map<std::int64_t, NoteKind> kinds =
        current ? NoteKinds(collection) : LegacyNoteKinds(collection);
    PackageDecks decks(read, DeckNames(collection, !current));
    // The order matters: the cards of a note come together, lowest ord first, and the loop tells a
    // new note just by a change of id.
    const Statement cards = collection.Prepare(
        "select n.id, n.mid, n.flds, n.tags, c.did, c.ord from notes n join cards c on c.nid = "
        "n.id order by n.id, c.ord");
    if (!cards)
        return PackageRefusal("its collection cannot be read: " + collection.Error());
    std::int64_t noteId = 0;
    std::size_t note = 0;
    // An id may equal the starting value of noteId, so the first row needs its own flag to count
    // as a new note.
    bool firstRow = true;
    bool skipNote = false;
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(cards.get())) == SQLITE_ROW && !decks.AllFull()) {
        const std::int64_t id = sqlite3_column_int64(cards.get(), 0);
        const bool newNote = firstRow || id != noteId;
        firstRow = false;
        noteId = id;
        const auto kind = kinds.find(sqlite3_column_int64(cards.get(), 1));
        const std::int64_t ord = sqlite3_column_int64(cards.get(), 5);
        if (newNote) {
            // Notes are numbered from 1 in id order, skipped ones included, and this number is
            // what the losses refer to.
            ++note;
            // Remembered for the note's other cards. It also covers a note type that was not
            // found, so the later branch tests it before it looks at `kind`.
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
        DeckCardBuilder* builder = decks.For(sqlite3_column_int64(cards.get(), 4), note);
        if (builder == nullptr)
            continue;
        std::vector<std::string> fields = SplitFields(ColumnText(cards.get(), 2));
        if (newNote) {
            if (ColumnText(cards.get(), 3).find_first_not_of(" \t\n") != std::string::npos)
                ++read.drops.notesWithTags;
            // The start is capped at the number of fields, as a note with one field has no third
            // position to begin from. Extra fields count only when one of them has text.
            if (std::any_of(fields.begin() + std::min<std::size_t>(2, fields.size()), fields.end(),
                            [](const std::string& field) { return !field.empty(); }))
                ++read.drops.notesWithMoreFields;
        }
        // A note with a single field gets an empty second one, so both indexes below exist.
        fields.resize(std::max<std::size_t>(fields.size(), 2));
        // A cloze note is taken whole at its first row whatever that card's ord is, since its
        // numbering need not start at 0.
        if (kind->second.kind == 1 || ord == 0) {
            builder->AddNote(note, std::move(fields[0]), std::move(fields[1]), true);
        } else if (ord == 1 && ShowsField(kind->second.reverseQuestion, kind->second.secondField)) {
            // The second card counts as a reverse only when its question shows the second field;
            // the two fields then change places.
            ++read.drops.reverseCards;
            builder->AddPlainCard(note, std::move(fields[1]), std::move(fields[0]), true);
        } else {
            builder->LeaveOut(note,
                              "card " + std::to_string(ord + 1) + " of the note type " +
                                  QuotedName(kind->second.name) +
                                  " left out: only its first card and a reverse card are read");
        }
    }
    // The loop may also end early with a row in hand, when all decks are full, and that is no
    // error. Any other status refuses the whole package, so a half-read collection is not
    // returned.
    if (step != SQLITE_ROW && step != SQLITE_DONE)
        return PackageRefusal("its collection cannot be read: " + collection.Error());
    decks.Finish();
    return PackageRead::Made(std::move(read));
}

}  // namespace

PackageRead ReadAnkiCollection(const std::string& path) {
    // Declared here so that it outlives the statements made inside ReadCollection, and the
    // connection can close on return.
    Collection collection;
    std::string failure;
    if (!collection.Open(path, failure))
        return PackageRefusal(std::move(failure));
    return ReadCollection(collection);
}
