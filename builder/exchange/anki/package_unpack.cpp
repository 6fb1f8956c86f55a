/*
 * Finds a package's collection entry and writes it as a plain file into a new temporary folder,
 * which the UnpackedCollection object owns and removes when it is destroyed. Refusal makes the
 * checks that need no disk first (version, entry name, stated size), then creates the folder and
 * the file, and CopyEntry fills the file while counting the bytes. Failures travel as text, an
 * empty string meaning success, until Unpack turns them into a Result. Path() is of use only after
 * Unpack succeeded, as a copy that fails halfway leaves its partial file there until destruction.
 */
#include "builder/exchange/anki/package_unpack.h"

#include <fcntl.h>
#include <unistd.h>
#include <zstd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

#include "builder/write/file_output.h"
#include "platform/file_descriptor.h"

namespace {

// The newest package version that Anki's metadata names (PackageMetadata.Version.LATEST).
constexpr std::uint64_t kNewestPackageVersion = 3;
// Only the start of "meta" is read: the version is taken from the first field alone, which needs
// eleven bytes at most.
constexpr std::size_t kMaxMetaBytes = 4096;

struct ZipFileCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};
struct ZstdFree {
    void operator()(ZSTD_DCtx* context) const { ZSTD_freeDCtx(context); }
};
using ZipFile = std::unique_ptr<zip_file_t, ZipFileCloser>;

std::string CollectionTooLarge() {
    return "its collection is larger than the " + std::to_string(kMaxCollectionBytes) +
           " bytes a package is unpacked up to, far more than a quiz file holds";
}

// Copies the entry to `output`, through zstd when `compressed`, to at most
// kMaxCollectionBytes. Empty, or why not.
std::string CopyEntry(zip_t* archive, zip_uint64_t index, bool compressed, int output) {
    const ZipFile entry(zip_fopen_index(archive, index, 0));
    if (!entry)
        return std::string("its collection cannot be read: ") + zip_strerror(archive);
    // Stays null for an uncompressed entry, whose bytes go to the output as they are read.
    std::unique_ptr<ZSTD_DCtx, ZstdFree> zstd(compressed ? ZSTD_createDCtx() : nullptr);
    std::vector<char> in(1 << 16);
    std::vector<char> out(ZSTD_DStreamOutSize());
    std::size_t written = 0;
    // True while a zstd frame has begun and not ended, so that input which stops early is told
    // apart from a complete one.
    bool frameOpen = false;
    const auto emit = [&](const char* bytes, std::size_t size) -> std::string {
        // Counted before the write, so the file never grows past the limit, whatever size the zip
        // states for the entry.
        written += size;
        if (written > kMaxCollectionBytes)
            return CollectionTooLarge();
        if (!WriteAll(output, std::string_view(bytes, size)))
            return std::string("its collection cannot be unpacked: ") + std::strerror(errno);
        return {};
    };
    while (true) {
        const zip_int64_t got = zip_fread(entry.get(), in.data(), in.size());
        if (got < 0)
            return std::string("its collection cannot be read: ") +
                   zip_error_strerror(zip_file_get_error(entry.get()));
        if (got == 0)
            break;
        if (!compressed) {
            if (std::string failure = emit(in.data(), static_cast<std::size_t>(got));
                !failure.empty())
                return failure;
            continue;
        }
        ZSTD_inBuffer source{in.data(), static_cast<std::size_t>(got), 0};
        // One piece of input can expand to many output buffers, so it is decompressed until all of
        // it is taken, and each buffer is written out before the next call reuses it.
        while (source.pos < source.size) {
            ZSTD_outBuffer target{out.data(), out.size(), 0};
            const std::size_t result = ZSTD_decompressStream(zstd.get(), &target, &source);
            if (ZSTD_isError(result))
                return std::string("its collection is not valid zstd data: ") +
                       ZSTD_getErrorName(result);
            // zstd returns 0 only when a frame is fully decoded and flushed; any other value that
            // is not an error means it expects more. A further frame after a finished one sets
            // this again.
            frameOpen = result != 0;
            if (std::string failure = emit(out.data(), target.pos); !failure.empty())
                return failure;
        }
    }
    if (frameOpen)
        return "its collection ends in the middle of its zstd data";
    return {};
}

// The version of the package's "meta" entry (protobuf: field 1, a varint), or 0.
std::uint64_t PackageVersion(zip_t* archive) {
    // A package without a readable "meta" counts as version 0, which passes the version check, and
    // the collection's name then decides how it is read.
    const zip_int64_t index = zip_name_locate(archive, "meta", 0);
    if (index < 0)
        return 0;
    const ZipFile entry(zip_fopen_index(archive, static_cast<zip_uint64_t>(index), 0));
    if (!entry)
        return 0;
    std::array<unsigned char, kMaxMetaBytes> bytes{};
    const zip_int64_t got = zip_fread(entry.get(), bytes.data(), bytes.size());
    // 0x08 is the key of field 1 with wire type 0, and at least one byte of value must follow it.
    // The bytes 08 03 give version 3.
    if (got < 2 || bytes[0] != 0x08)
        return 0;
    std::uint64_t version = 0;
    // Seven bits a byte, lowest first, until a byte without the high bit: AC 02 gives 0x2C + (2 <<
    // 7) = 300. The bound on the shift ends the loop after ten bytes.
    for (zip_int64_t i = 1, shift = 0; i < got && shift < 64; ++i, shift += 7) {
        version |= static_cast<std::uint64_t>(bytes[i] & 0x7F) << shift;
        if ((bytes[i] & 0x80) == 0)
            break;
    }
    return version;
}

}  // namespace

// The file goes first, because rmdir removes only an empty folder. Each name is set only once its
// file or folder exists, so an unpacking that failed early removes just what it made.
UnpackedCollection::~UnpackedCollection() {
    if (!path_.empty())
        unlink(path_.c_str());
    if (!folder_.empty())
        rmdir(folder_.c_str());
}

// To be called once per object: a second call would overwrite the names of the first folder and
// file, which would then stay on the disk.
Result<> UnpackedCollection::Unpack(zip_t* archive) {
    std::string refusal = Refusal(archive);
    return refusal.empty() ? Result<>::Made() : Result<>::Refused(std::move(refusal));
}

std::string UnpackedCollection::Refusal(zip_t* archive) {
    if (const std::uint64_t version = PackageVersion(archive); version > kNewestPackageVersion)
        return "it is a package of a newer version (" + std::to_string(version) +
               ") than the ones read (up to " + std::to_string(kNewestPackageVersion) +
               "): export it from Anki with \"Support older Anki versions\"";
    // Each name with whether its entry is zstd data. The order matters, as a package can hold
    // several of them and the first one found is read.
    constexpr std::array<std::pair<const char*, bool>, 3> kCollections = {
        {{"collection.anki21b", true}, {"collection.anki21", false}, {"collection.anki2", false}}};
    zip_int64_t index = -1;
    bool compressed = false;
    for (const auto& [name, zstd] : kCollections) {
        index = zip_name_locate(archive, name, 0);
        if (index >= 0) {
            compressed = zstd;
            break;
        }
    }
    if (index < 0)
        return "it holds no collection (collection.anki21b, .anki21 or .anki2)";
    zip_stat_t status;
    zip_stat_init(&status);
    // Refuses early, before anything is created. For a compressed collection this is the size of
    // the zstd data, not of what it expands to, so CopyEntry still counts the output.
    if (zip_stat_index(archive, static_cast<zip_uint64_t>(index), 0, &status) == 0 &&
        (status.valid & ZIP_STAT_SIZE) != 0 && status.size > kMaxCollectionBytes)
        return CollectionTooLarge();
    const char* base = std::getenv("TMPDIR");
    std::string pattern =
        std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/zandel-import-XXXXXX";
    // mkdtemp replaces the X's in place, so `pattern` holds the real folder name afterwards; the
    // folder is open to its owner only.
    if (mkdtemp(pattern.data()) == nullptr)
        return std::string("no temporary folder can be made: ") + std::strerror(errno);
    folder_ = pattern;
    const std::string path = folder_ + "/collection";
    // O_EXCL makes the call fail if the name already exists, so the file written to is always one
    // created here.
    const platform::FileDescriptor output(
        open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (output.get() < 0)
        return std::string("its collection cannot be unpacked: ") + std::strerror(errno);
    path_ = path;
    return CopyEntry(archive, static_cast<zip_uint64_t>(index), compressed, output.get());
}

std::size_t PackageMediaFiles(zip_t* archive) {
    std::size_t media = 0;
    const zip_int64_t entries = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < entries; ++i) {
        const char* name = zip_get_name(archive, static_cast<zip_uint64_t>(i), 0);
        // The test for an empty name is needed because all_of is true for an empty range. "0" and
        // "12" are counted, "media" and "collection.anki2" are not.
        if (name != nullptr && *name != '\0' &&
            std::all_of(name, name + std::strlen(name),
                        [](char c) { return c >= '0' && c <= '9'; }))
            ++media;
    }
    return media;
}
