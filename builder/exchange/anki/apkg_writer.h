// The cards as an Anki package (.apkg): the form of package that current Anki still
// imports (and upgrades), and that Mnemosyne's Anki importer reads.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "builder/common/result.h"
#include "builder/exchange/anki/earlier_package.h"
#include "builder/exchange/export_card.h"

// One note type id in every package: a re-import finds the note type that an earlier one
// made, and with it, by their guids, the notes to update.
inline constexpr std::int64_t kApkgNotetypeId = 1577836800000;  // 2020-01-01, in milliseconds

// A ZIP archive of "collection.anki2", an SQLite database of Anki's schema 11 (version
// 11 in its col row), and "media", the JSON list of media files ({}: none). The
// collection holds one note type of its own ("Zandel question and answer": the fields
// "Question" and "Answer", one card template), one deck named `deckName`, and a note
// and its card for each card in order, tagged with AnkiTag of its source file, with the
// guid that the text export gives it (CardGuids). A note's and its card's ids are the
// time of its quiz file in milliseconds (ExportCard::written, else `modified`), counting up
// in the drill order, unless `history` holds the ids that an earlier package gave its guid;
// a note's mod is its file's time; no id or time is later than `history->now`. The deck and
// the collection take `modified`. The same cards, times and history always give the same
// bytes. The deck's description, which Anki shows above the deck's study button, is
// `deckDescription`. Refused when SQLite cannot make the collection in memory or the
// archive cannot be written (ZipWriter).
Result<ExportText> AnkiPackage(std::string_view deckName, const std::vector<ExportCard>& cards,
                               std::int64_t modified, const PackageHistory* history = nullptr,
                               std::string_view deckDescription = {});
