#include "builder/archive/zip_writer.h"

#include <libdeflate.h>

#include <algorithm>
#include <ctime>
#include <limits>
#include <memory>

namespace {

// The archive's records, as the ZIP format lays them out (all numbers little-endian).
constexpr std::uint32_t kLocalHeaderSignature = 0x04034b50;
constexpr std::uint32_t kCentralHeaderSignature = 0x02014b50;
constexpr std::uint32_t kEndOfCentralDirectorySignature = 0x06054b50;
constexpr std::uint16_t kMethodStored = 0;
constexpr std::uint16_t kMethodDeflated = 8;
constexpr std::uint16_t kVersionStored = 10;    // 1.0: stored entries only
constexpr std::uint16_t kVersionDeflated = 20;  // 2.0: deflate
constexpr std::uint16_t kMadeOnUnix = 3 << 8;
constexpr std::uint16_t kNameIsUtf8 = 1 << 11;
constexpr std::uint32_t kRegularFileReadable = 0100644;
// Without the ZIP64 extension, which no book needs, counts and offsets must fit these.
constexpr std::size_t kMostEntries = std::numeric_limits<std::uint16_t>::max();
constexpr std::size_t kMostBytes = std::numeric_limits<std::uint32_t>::max() - 1;
constexpr std::size_t kMostNameBytes = std::numeric_limits<std::uint16_t>::max();

// The pages are small and alike: the fastest level packs them within a few percent of
// the slower levels' size, in a fraction of their time.
constexpr int kCompressionLevel = 1;

struct CompressorFree {
    void operator()(libdeflate_compressor* compressor) const {
        libdeflate_free_compressor(compressor);
    }
};

void PutUint16(std::string& out, std::uint16_t value) {
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>(value >> 8);
}

void PutUint32(std::string& out, std::uint32_t value) {
    PutUint16(out, static_cast<std::uint16_t>(value & 0xFFFF));
    PutUint16(out, static_cast<std::uint16_t>(value >> 16));
}

struct DosTime {
    std::uint16_t time = 0;
    std::uint16_t date = 0;
};

// An entry's time as the archive stores it: the date and time of `utc` as seen in UTC,
// whatever the local time zone, so that the archive does not change with where it is made.
DosTime DosTimeOf(std::int64_t utc) {
    const auto clamped =
        static_cast<std::time_t>(std::clamp(utc, kEarliestZipTime, kLatestZipTime));
    std::tm parts{};
    gmtime_r(&clamped, &parts);
    return {static_cast<std::uint16_t>((parts.tm_hour << 11) | (parts.tm_min << 5) |
                                       (parts.tm_sec / 2)),
            static_cast<std::uint16_t>(((parts.tm_year - 80) << 9) | ((parts.tm_mon + 1) << 5) |
                                       parts.tm_mday)};
}

bool IsAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char byte) { return static_cast<unsigned char>(byte) < 0x80; });
}

// What the local header and the central directory say of one entry.
struct EntryRecord {
    std::uint16_t version = kVersionStored;
    std::uint16_t flags = 0;
    std::uint16_t method = kMethodStored;
    std::uint32_t crc = 0;
    std::uint32_t compressedSize = 0;
    std::uint32_t size = 0;
    std::uint32_t offset = 0;
};

void PutCommonFields(std::string& out, const EntryRecord& record, DosTime time,
                     std::string_view name) {
    PutUint16(out, record.version);
    PutUint16(out, record.flags);
    PutUint16(out, record.method);
    PutUint16(out, time.time);
    PutUint16(out, time.date);
    PutUint32(out, record.crc);
    PutUint32(out, record.compressedSize);
    PutUint32(out, record.size);
    PutUint16(out, static_cast<std::uint16_t>(name.size()));
    PutUint16(out, 0);  // no extra field
}

}  // namespace

Result<std::string> ZipWriter(const std::vector<ZipEntry>& entries, std::int64_t modified) {
    if (entries.size() > kMostEntries)
        return Result<std::string>::Refused("too many files for a ZIP archive");
    const std::unique_ptr<libdeflate_compressor, CompressorFree> compressor(
        libdeflate_alloc_compressor(kCompressionLevel));
    if (!compressor)
        return Result<std::string>::Refused("out of memory");
    const DosTime time = DosTimeOf(modified);
    std::string archive;
    std::vector<EntryRecord> records;
    records.reserve(entries.size());
    std::string deflated;
    for (const ZipEntry& entry : entries) {
        if (entry.name.size() > kMostNameBytes || entry.bytes.size() > kMostBytes)
            return Result<std::string>::Refused("a file too large for a ZIP archive");
        EntryRecord record;
        record.flags = IsAscii(entry.name) ? 0 : kNameIsUtf8;
        record.size = static_cast<std::uint32_t>(entry.bytes.size());
        record.crc = libdeflate_crc32(0, entry.bytes.data(), entry.bytes.size());
        std::string_view data = entry.bytes;
        if (!entry.stored) {
            deflated.resize(
                libdeflate_deflate_compress_bound(compressor.get(), entry.bytes.size()));
            const std::size_t length =
                libdeflate_deflate_compress(compressor.get(), entry.bytes.data(),
                                            entry.bytes.size(), deflated.data(), deflated.size());
            // What deflate cannot make smaller is stored as it is, as ZIP tools do.
            if (length > 0 && length < entry.bytes.size()) {
                record.version = kVersionDeflated;
                record.method = kMethodDeflated;
                data = std::string_view(deflated.data(), length);
            }
        }
        record.compressedSize = static_cast<std::uint32_t>(data.size());
        if (archive.size() > kMostBytes)
            return Result<std::string>::Refused("too large for a ZIP archive");
        record.offset = static_cast<std::uint32_t>(archive.size());
        PutUint32(archive, kLocalHeaderSignature);
        PutCommonFields(archive, record, time, entry.name);
        archive += entry.name;
        archive += data;
        records.push_back(record);
    }

    const std::size_t directoryOffset = archive.size();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const EntryRecord& record = records[i];
        PutUint32(archive, kCentralHeaderSignature);
        PutUint16(archive, kMadeOnUnix | kVersionDeflated);
        PutCommonFields(archive, record, time, entries[i].name);
        PutUint16(archive, 0);  // no comment
        PutUint16(archive, 0);  // on the first disk
        PutUint16(archive, 0);  // no internal attributes
        PutUint32(archive, kRegularFileReadable << 16);
        PutUint32(archive, record.offset);
        archive += entries[i].name;
    }
    const std::size_t directorySize = archive.size() - directoryOffset;
    if (directoryOffset > kMostBytes || directorySize > kMostBytes)
        return Result<std::string>::Refused("too large for a ZIP archive");
    PutUint32(archive, kEndOfCentralDirectorySignature);
    PutUint16(archive, 0);  // this disk
    PutUint16(archive, 0);  // the disk where the directory starts
    PutUint16(archive, static_cast<std::uint16_t>(entries.size()));
    PutUint16(archive, static_cast<std::uint16_t>(entries.size()));
    PutUint32(archive, static_cast<std::uint32_t>(directorySize));
    PutUint32(archive, static_cast<std::uint32_t>(directoryOffset));
    PutUint16(archive, 0);  // no comment
    return Result<std::string>::Made(std::move(archive));
}
