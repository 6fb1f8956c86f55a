// An Anki collection (SQLite) read into decks of cards: the legacy schema 11 (note types and
// decks as JSON in the col table) and the current schema 18 (notetypes, fields, templates
// and decks tables, their configurations as protobuf).
#pragma once

#include <string>

#include "builder/exchange/anki/package_read.h"

// The collection at `path`, opened read-only. A package's media are not counted here.
PackageRead ReadAnkiCollection(const std::string& path);
