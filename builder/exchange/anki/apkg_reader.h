// Anki's packages (.apkg, .colpkg): a zip of a collection, either the legacy SQLite file
// (collection.anki2 or .anki21, schema 11: note types and decks as JSON in the col table)
// or the current zstd-compressed one (collection.anki21b, schema 18: notetypes, fields,
// templates and decks tables). Read into one deck per deck of the collection, as a quiz
// file has no decks.
#pragma once

#include <string>
#include <string_view>

#include "builder/exchange/anki/package_read.h"

// True when the bytes start as a zip file does.
bool LooksLikePackage(std::string_view firstBytes);

// Reads the package at `path` (its collection copied to a private temporary folder, read
// there with SQLite opened read-only, and removed).
PackageRead ReadDeckPackage(const std::string& path);
// The same, of a package's bytes in memory.
PackageRead ReadDeckPackageBytes(std::string_view bytes);
