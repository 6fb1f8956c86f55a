#include "builder/exchange/anki/package_unpack.h"

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zstd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string_view>
#include <vector>

#include "builder/exchange/anki/protobuf_field.h"
#include "builder/write/file_output.h"
#include "platform/file_descriptor.h"

namespace {

// The newest package version that Anki's metadata names (PackageMetadata.Version.LATEST).
constexpr std::uint64_t kNewestPackageVersion = 3;
constexpr std::size_t kMaxMetaBytes = 4096;
constexpr std::string_view kCollectionName = "collection";
// What an import may leave in its folder: the collection, and what an SQLite of an earlier
// version of the kit may have made beside it.
constexpr std::array<std::string_view, 4> kLeftoverFiles = {"collection", "collection-wal",
                                                            "collection-shm", "collection-journal"};
// A folder changed within this many seconds may belong to an import that is still running.
constexpr std::time_t kLeftoverAgeSeconds = 60;

struct ZipFileCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};
struct ZstdFree {
    void operator()(ZSTD_DCtx* context) const { ZSTD_freeDCtx(context); }
};
using ZipFile = std::unique_ptr<zip_file_t, ZipFileCloser>;

// The collection file of each package version (PackageMetadata.Version: 1 legacy, 2 legacy
// with the scheduler of 2.1, 3 the current form, zstd-compressed).
struct CollectionForm {
    std::uint64_t version;
    const char* name;
    bool zstd;
};
constexpr std::array<CollectionForm, 3> kForms = {{{3, "collection.anki21b", true},
                                                   {2, "collection.anki21", false},
                                                   {1, "collection.anki2", false}}};

Result<> CollectionTooLarge() {
    return Result<>::Refused("its collection is larger than the " +
                             std::to_string(kMaxCollectionBytes) +
                             " bytes a package is unpacked up to, far more than a quiz file holds");
}

Result<> Damaged(std::string_view what) {
    return Result<>::Refused(IncompleteOrDamagedReason(what));
}

// Copies the entry to `output`, through zstd when `compressed`, to at most
// kMaxCollectionBytes.
Result<> CopyEntry(zip_t* archive, zip_uint64_t index, bool compressed, int output) {
    const ZipFile entry(zip_fopen_index(archive, index, 0));
    if (!entry)
        return Result<>::Refused(std::string("its collection cannot be read: ") +
                                 zip_strerror(archive));
    std::unique_ptr<ZSTD_DCtx, ZstdFree> zstd(compressed ? ZSTD_createDCtx() : nullptr);
    std::vector<char> in(1 << 16);
    std::vector<char> out(ZSTD_DStreamOutSize());
    std::size_t written = 0;
    bool frameOpen = false;
    const auto emit = [&](const char* bytes, std::size_t size) -> Result<> {
        written += size;
        if (written > kMaxCollectionBytes)
            return CollectionTooLarge();
        if (!WriteAll(output, std::string_view(bytes, size)))
            return Result<>::Refused(std::string("its collection cannot be unpacked: ") +
                                     std::strerror(errno));
        return Result<>::Made();
    };
    while (true) {
        const zip_int64_t got = zip_fread(entry.get(), in.data(), in.size());
        if (got < 0) {
            const int code = zip_error_code_zip(zip_file_get_error(entry.get()));
            if (code == ZIP_ER_CRC || code == ZIP_ER_EOF || code == ZIP_ER_INCONS ||
                code == ZIP_ER_COMPRESSED_DATA)
                return Damaged("its collection breaks off or does not match its checksum");
            return Result<>::Refused(std::string("its collection cannot be read: ") +
                                     zip_error_strerror(zip_file_get_error(entry.get())));
        }
        if (got == 0)
            break;
        if (!compressed) {
            if (Result<> emitted = emit(in.data(), static_cast<std::size_t>(got)); !emitted)
                return emitted;
            continue;
        }
        ZSTD_inBuffer source{in.data(), static_cast<std::size_t>(got), 0};
        while (source.pos < source.size) {
            ZSTD_outBuffer target{out.data(), out.size(), 0};
            const std::size_t result = ZSTD_decompressStream(zstd.get(), &target, &source);
            if (ZSTD_isError(result))
                return Result<>::Refused(std::string("its collection is not valid zstd data: ") +
                                         ZSTD_getErrorName(result));
            frameOpen = result != 0;
            if (Result<> emitted = emit(out.data(), target.pos); !emitted)
                return emitted;
        }
    }
    if (frameOpen)
        return Damaged("its collection ends in the middle of its zstd data");
    return Result<>::Made();
}

// The version that the package's "meta" entry names, or 0 when it has none that is read.
std::uint64_t PackageVersion(zip_t* archive) {
    const zip_int64_t index = zip_name_locate(archive, "meta", 0);
    if (index < 0)
        return 0;
    const ZipFile entry(zip_fopen_index(archive, static_cast<zip_uint64_t>(index), 0));
    if (!entry)
        return 0;
    std::array<char, kMaxMetaBytes> bytes{};
    const zip_int64_t got = zip_fread(entry.get(), bytes.data(), bytes.size());
    if (got <= 0)
        return 0;
    const ProtobufValue version =
        ProtobufField(std::string_view(bytes.data(), static_cast<std::size_t>(got)), 1);
    return version.found ? version.varint : 0;
}

bool IsLeftoverName(std::string_view name) {
    if (!name.starts_with(kImportFolderPrefix) || name.size() != kImportFolderPrefix.size() + 6)
        return false;
    return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(kImportFolderPrefix.size()),
                       name.end(), [](char c) {
                           return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                                  (c >= '0' && c <= '9');
                       });
}

bool IsOwnFolder(const struct stat& status) {
    return S_ISDIR(status.st_mode) && status.st_uid == geteuid();
}

// The names in the open folder, "." and ".." left out.
std::vector<std::string> EntryNames(int folder) {
    std::vector<std::string> names;
    const int listed = dup(folder);
    if (listed < 0)
        return names;
    const std::unique_ptr<DIR, int (*)(DIR*)> entries(fdopendir(listed), closedir);
    if (!entries) {
        close(listed);
        return names;
    }
    while (const dirent* entry = readdir(entries.get())) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..")
            names.emplace_back(name);
    }
    return names;
}

// The names in the folder, when each is one of kLeftoverFiles and is the user's own regular
// file (a symbolic link, even to such a file, is not); else nothing.
std::vector<std::string> LeftoverFiles(int folder) {
    std::vector<std::string> files = EntryNames(folder);
    for (const std::string& name : files) {
        struct stat status {};
        if (std::find(kLeftoverFiles.begin(), kLeftoverFiles.end(), name) == kLeftoverFiles.end() ||
            fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(status.st_mode) || status.st_uid != geteuid())
            return {};
    }
    return files;
}

void RemoveLeftoverFolder(int base, const char* name) {
    const platform::FileDescriptor folder(
        openat(base, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
    struct stat status {};
    if (folder.get() < 0 || fstat(folder.get(), &status) != 0 || !IsOwnFolder(status) ||
        status.st_mtime > std::time(nullptr) - kLeftoverAgeSeconds)
        return;
    const std::vector<std::string> files = LeftoverFiles(folder.get());
    // unlinkat removes the entry itself, never what a link would point to.
    for (const std::string& file : files)
        unlinkat(folder.get(), file.c_str(), 0);
    unlinkat(base, name, AT_REMOVEDIR);  // only when it is empty now
}

}  // namespace

std::string IncompleteOrDamagedReason(std::string_view what) {
    return "it is incomplete or damaged (a download cut short?): " + std::string(what) +
           "; download or export it again";
}

std::string PlaceholderCollectionReason() {
    return "it holds only the placeholder collection that Anki adds for older versions (one "
           "note: \"Please update to the latest Anki version\"), not the deck's notes: export "
           "the deck from Anki again in its current form (\"Support older Anki versions\" "
           "unticked) and import the whole file";
}

std::string ImportTemporaryFolder() {
    const char* base = std::getenv("TMPDIR");
    return base != nullptr && *base != '\0' ? base : "/tmp";
}

void RemoveLeftoverImports(const std::string& base) {
    const platform::FileDescriptor folder(
        open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK));
    if (folder.get() < 0)
        return;
    std::vector<std::string> leftovers = EntryNames(folder.get());
    std::erase_if(leftovers, [](const std::string& name) { return !IsLeftoverName(name); });
    for (const std::string& name : leftovers)
        RemoveLeftoverFolder(folder.get(), name.c_str());
}

UnpackedCollection::~UnpackedCollection() {
    Unname();
}

Result<> UnpackedCollection::Unpack(zip_t* archive) {
    const std::uint64_t version = PackageVersion(archive);
    if (version > kNewestPackageVersion)
        return Result<>::Refused("it is a package of a newer version (" + std::to_string(version) +
                                 ") than the ones read (up to " +
                                 std::to_string(kNewestPackageVersion) +
                                 "): export it from Anki with \"Support older Anki versions\"");
    zip_int64_t index = -1;
    bool compressed = false;
    for (const CollectionForm& form : kForms) {
        // A package whose "meta" names its version holds the collection of that version;
        // the legacy file beside a current one is a placeholder for older programs.
        if (version != 0 && form.version != version)
            continue;
        index = zip_name_locate(archive, form.name, 0);
        if (index >= 0) {
            compressed = form.zstd;
            break;
        }
    }
    if (index < 0 && version == kNewestPackageVersion &&
        zip_name_locate(archive, kForms.back().name, 0) >= 0)
        return Result<>::Refused(PlaceholderCollectionReason());
    if (index < 0)
        return Result<>::Refused("it holds no collection (collection.anki21b, .anki21 or .anki2)");
    zip_stat_t status;
    zip_stat_init(&status);
    if (zip_stat_index(archive, static_cast<zip_uint64_t>(index), 0, &status) == 0 &&
        (status.valid & ZIP_STAT_SIZE) != 0 && status.size > kMaxCollectionBytes)
        return CollectionTooLarge();
    const std::string base = ImportTemporaryFolder();
    RemoveLeftoverImports(base);
    // Unnamed while it is written: a kill at any point leaves nothing behind.
    descriptor_ =
        platform::FileDescriptor(open(base.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
    if (!descriptor_) {
        // A file system without unnamed files: a named one in a private folder from the
        // start, which a later import removes if this one is killed.
        std::string pattern = base + "/" + std::string(kImportFolderPrefix) + "XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr)
            return Result<>::Refused(std::string("no temporary folder can be made: ") +
                                     std::strerror(errno));
        folder_ = pattern;
        const std::string path = folder_ + "/" + std::string(kCollectionName);
        descriptor_ = platform::FileDescriptor(
            open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!descriptor_)
            return Result<>::Refused(std::string("its collection cannot be unpacked: ") +
                                     std::strerror(errno));
        path_ = path;
    }
    return CopyEntry(archive, static_cast<zip_uint64_t>(index), compressed, descriptor_.get());
}

Result<std::string> UnpackedCollection::Name() {
    if (!path_.empty())
        return Result<std::string>::Made(path_);
    sigset_t stopping;
    sigemptyset(&stopping);
    sigaddset(&stopping, SIGINT);
    sigaddset(&stopping, SIGTERM);
    sigaddset(&stopping, SIGHUP);
    signalsBlocked_ = pthread_sigmask(SIG_BLOCK, &stopping, &signalsBefore_) == 0;
    std::string pattern =
        ImportTemporaryFolder() + "/" + std::string(kImportFolderPrefix) + "XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
        const int failure = errno;
        Unname();
        return Result<std::string>::Refused(std::string("no temporary folder can be made: ") +
                                            std::strerror(failure));
    }
    folder_ = pattern;
    const std::string path = folder_ + "/" + std::string(kCollectionName);
    const std::string unnamed = "/proc/self/fd/" + std::to_string(descriptor_.get());
    if (linkat(AT_FDCWD, unnamed.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) != 0) {
        const int failure = errno;
        Unname();
        return Result<std::string>::Refused(std::string("its collection cannot be unpacked: ") +
                                            std::strerror(failure));
    }
    path_ = path;
    return Result<std::string>::Made(path_);
}

void UnpackedCollection::Unname() {
    if (!path_.empty())
        unlink(path_.c_str());
    if (!folder_.empty())
        rmdir(folder_.c_str());
    path_.clear();
    folder_.clear();
    if (signalsBlocked_) {
        // A SIGINT or SIGTERM that came meanwhile takes effect here, with nothing left.
        pthread_sigmask(SIG_SETMASK, &signalsBefore_, nullptr);
        signalsBlocked_ = false;
    }
}

std::size_t PackageMediaFiles(zip_t* archive) {
    std::size_t media = 0;
    const zip_int64_t entries = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < entries; ++i) {
        const char* name = zip_get_name(archive, static_cast<zip_uint64_t>(i), 0);
        if (name != nullptr && *name != '\0' &&
            std::all_of(name, name + std::strlen(name),
                        [](char c) { return c >= '0' && c <= '9'; }))
            ++media;
    }
    return media;
}
