// An Anki collection (SQLite) read into decks of cards: the legacy schema 11 (note types and
// decks as JSON in the col table) and the current schema 18 (notetypes, fields, templates
// and decks tables, their configurations as protobuf). What it costs is bounded by what
// becomes cards: only the first fields of each note are read, in place, and SQLite sorts
// ids, not notes.
#pragma once

#include <cstddef>

#include "builder/exchange/anki/package_read.h"
#include "builder/exchange/anki/package_unpack.h"

// Bytes of SQLite's heap while a collection is read: anything that would take more (a
// value the limits below missed) makes the reading fail as too large.
inline constexpr long long kMaxCollectionHeapBytes = 16ll * 1024 * 1024;
// The legacy form's note types and decks (col.models, col.decks) are read up to this many
// bytes of JSON each.
inline constexpr std::size_t kMaxCollectionJsonBytes = 4u * 1024 * 1024;
// Cards of a note that are looked at; the rest are left out, with a line.
inline constexpr std::size_t kMaxNoteCards = 256;

// The cards and report lines of a package are held up to this many bytes plus twice the
// package's own size: notes of many Cloze deletions in each of 256 decks would otherwise
// make hundreds of megabytes of quiz files of a package of one.
inline constexpr std::size_t kMaxPackageCardBytes = 8u * 1024 * 1024;

// The unpacked collection, opened read-only as an immutable file (SQLite makes no journal or
// WAL file beside it); its name is removed as soon as SQLite has it open. A package's media
// are not counted here.
PackageRead ReadAnkiCollection(UnpackedCollection& unpacked, std::size_t packageBytes);
