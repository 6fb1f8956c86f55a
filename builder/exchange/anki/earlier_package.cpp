/*
 * Copies the zip's "collection.anki2" entry into memory, opens that copy as a read-only SQLite
 * database and maps each note's guid to its note id and the id of its card with ord 0. A file that
 * cannot be opened, sized, read or queried gives an empty map instead of an error. The byte
 * buffer, the database and the statement depend on one another in that order, and their
 * destructors run in reverse.
 */
#include "builder/exchange/anki/earlier_package.h"

#include <sqlite3.h>
#include <zip.h>

#include <memory>

#include "builder/exchange/anki/apkg_writer.h"

namespace {

// A package of this kit holds a collection of a few bytes per card: one much larger is no
// package that the export wrote, and is not read.
constexpr zip_uint64_t kMaxEarlierCollectionBytes = 64u * 1024 * 1024;

struct ZipCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct ZipFileCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};
struct DatabaseCloser {
    void operator()(sqlite3* database) const { sqlite3_close(database); }
};
struct StatementFinaliser {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};

std::string CollectionBytes(const std::string& path) {
    int error = 0;
    const std::unique_ptr<zip_t, ZipCloser> archive(zip_open(path.c_str(), ZIP_RDONLY, &error));
    zip_stat_t status;
    // The size must be known and within the limit before the buffer is allocated, since the buffer
    // is made as large as the entry says it is.
    if (!archive || zip_stat(archive.get(), "collection.anki2", 0, &status) != 0 ||
        (status.valid & ZIP_STAT_SIZE) == 0 || status.size > kMaxEarlierCollectionBytes)
        return {};
    const std::unique_ptr<zip_file_t, ZipFileCloser> file(
        zip_fopen(archive.get(), "collection.anki2", 0));
    if (!file)
        return {};
    std::string bytes(static_cast<std::size_t>(status.size), '\0');
    const zip_int64_t read = zip_fread(file.get(), bytes.data(), status.size);
    // A short read or an error (-1) gives an empty string, so the caller never opens half a
    // collection.
    return read == static_cast<zip_int64_t>(status.size) ? bytes : std::string();
}

}  // namespace

std::map<std::string, EarlierIds> EarlierPackageIds(const std::string& path) {
    std::map<std::string, EarlierIds> ids;
    std::string bytes = CollectionBytes(path);
    if (bytes.empty())
        return ids;
    sqlite3* opened = nullptr;
    if (sqlite3_open_v2(":memory:", &opened, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        // SQLite can hand back a handle even when opening fails, and it still has to be closed;
        // closing null does nothing.
        sqlite3_close(opened);
        return ids;
    }
    const std::unique_ptr<sqlite3, DatabaseCloser> database(opened);
    // Both settings are made before the file's schema is loaded, so that its views cannot call
    // functions SQLite does not mark as innocuous.
    sqlite3_db_config(opened, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(opened, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    // SQLite reads the copy in place; it neither frees nor grows it.
    if (sqlite3_deserialize(opened, "main", reinterpret_cast<unsigned char*>(bytes.data()),
                            static_cast<sqlite3_int64>(bytes.size()),
                            static_cast<sqlite3_int64>(bytes.size()),
                            SQLITE_DESERIALIZE_READONLY) != SQLITE_OK)
        return ids;
    sqlite3_stmt* prepared = nullptr;
    sqlite3_prepare_v2(opened,
                       "select n.guid, n.id, c.id from notes n join cards c on c.nid = n.id "
                       "where n.mid = ? and c.ord = 0",
                       -1, &prepared, nullptr);
    const std::unique_ptr<sqlite3_stmt, StatementFinaliser> statement(prepared);
    if (!statement)
        return ids;
    sqlite3_bind_int64(prepared, 1, kApkgNotetypeId);
    // An error while stepping ends the loop like the last row does, and the ids read until then
    // are kept. For a guid that comes twice the later row wins.
    while (sqlite3_step(prepared) == SQLITE_ROW) {
        const auto* guid = reinterpret_cast<const char*>(sqlite3_column_text(prepared, 0));
        if (guid != nullptr)
            ids[guid] = {sqlite3_column_int64(prepared, 1), sqlite3_column_int64(prepared, 2)};
    }
    return ids;
}
