// The cards as an Anki package (.apkg): the form of package that current Anki still
// imports (and upgrades), and that Mnemosyne's Anki importer reads.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "builder/common/result.h"
#include "builder/exchange/export_card.h"

// A ZIP archive of "collection.anki2", an SQLite database of Anki's schema 11 (version
// 11 in its col row), and "media", the JSON list of media files ({}: none). The
// collection holds one note type of its own ("Zandel question and answer": the fields
// "Question" and "Answer", one card template), one deck named `deckName`, and a note
// and its card for each card in order, tagged with AnkiTag of its source file, with the
// guid that the text export gives it (CardGuids). Ids and times are taken from
// `modified`, so the same cards and time always give the same bytes. Refused when SQLite
// cannot make the collection in memory or the archive cannot be written (ZipWriter).
Result<ExportText> AnkiPackage(std::string_view deckName, const std::vector<ExportCard>& cards,
                               std::int64_t modified);
