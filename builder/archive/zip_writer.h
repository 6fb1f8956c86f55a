// A ZIP archive built in memory, for the packaged book and Anki's package: entries in the
// order given, the first one stored as it is when asked (a book's "mimetype" must be), the
// others deflated, every entry with the same time and no extra field, so that the same
// entries always give the same bytes. Not libzip: every entry goes through one libdeflate
// compressor, several times faster at the card limit.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "builder/common/result.h"

struct ZipEntry {
    std::string name;   // path inside the archive, '/' between folders, UTF-8
    std::string bytes;  // the file's content
    bool stored = false;
};

// The earliest and latest times a ZIP entry can carry.
inline constexpr std::int64_t kEarliestZipTime = 315532800;  // 1980-01-01T00:00:00Z
inline constexpr std::int64_t kLatestZipTime = 4354819198;   // 2107-12-31T23:59:58Z

// The archive's bytes, or why they cannot be made (memory, or more than a ZIP archive
// without its 64-bit extension holds).
// `modified` (seconds since 1970, UTC) is written as the entries' date and time as seen
// in UTC, whatever the local time zone, brought into the range above.
Result<std::string> ZipWriter(const std::vector<ZipEntry>& entries, std::int64_t modified);
