// What the packaged book says about itself: title, language, identifier and time. All of
// it comes from the inputs, so that a create from unchanged sources gives the same book.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "builder/common/result.h"
#include "core/card_store.h"

struct BookMetadata {
    std::string title;
    std::string language;       // BCP 47 primary language, "und" when unknown
    std::string identifier;     // "urn:uuid:" + a name-based (version 5) UUID
    std::int64_t modified = 0;  // seconds since 1970, UTC
};

// The language of a locale name such as "ja_JP.UTF-8" or "de": "ja", "de"; "und" for an
// empty name, "C", "POSIX" or anything that is not two or three letters.
std::string LanguageOfLocale(std::string_view localeName);
// The language of the first of LC_ALL, LC_MESSAGES and LANG that is set and not empty.
std::string LanguageFromEnvironment();

// A version 5 UUID (SHA-1, RFC 4122) of `name` in this kit's own namespace, in the
// usual 8-4-4-4-12 lower-case hex form. Empty when the library cannot compute SHA-1
// (a build whose library leaves it out, or a FIPS setup that refuses it).
std::string NameBasedUuid(std::string_view name);

// The identifier of a book: the same title and the same cards in the same order give
// the same identifier. Empty when NameBasedUuid is.
std::string BookIdentifierFromCards(const CardStore& cards, std::string_view title);

// Whether BookIdentifierFromCards can make an identifier here (the hash it needs is there),
// without hashing any card.
bool BookIdentifierCanBeMade();

// The book's time when no source has one: the earliest time a ZIP entry can carry.
inline constexpr std::int64_t kBookTimeWithoutSources = 315532800;  // 1980-01-01T00:00:00Z
// The latest time that the package document can state: its form has four digits of year.
inline constexpr std::int64_t kLatestBookTime = 253402300799;  // 9999-12-31T23:59:59Z

// SOURCE_DATE_EPOCH when it is set, else the newest modification time of the files at
// `sourcePaths` (kBookTimeWithoutSources when there is none; a file's time is taken from
// 1970 to kLatestBookTime). The package document states this time as it is; the archive's
// entries carry it brought into the range that ZIP can hold.
// Refused when SOURCE_DATE_EPOCH is set but is not a number of seconds that the package
// document can state.
Result<std::int64_t> BookTime(const std::vector<std::string>& sourcePaths);

// "YYYY-MM-DDThh:mm:ssZ".
std::string W3cDateTime(std::int64_t seconds);
