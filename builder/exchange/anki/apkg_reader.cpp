#include "builder/exchange/anki/apkg_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <array>
#include <memory>

#include "builder/exchange/anki/collection_reader.h"
#include "builder/exchange/anki/package_unpack.h"

namespace {

constexpr std::string_view kZipStart = "PK\x03\x04";

struct ZipCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
using ZipWriter = std::unique_ptr<zip_t, ZipCloser>;

PackageRead ReadArchive(zip_t* archive, std::size_t packageBytes) {
    UnpackedCollection collection;
    if (const Result<> unpacked = collection.Unpack(archive); !unpacked)
        return PackageRefusal(unpacked.reason());
    PackageRead read = ReadAnkiCollection(collection, packageBytes);
    // The files a package carries, or where it carries none, the references to them.
    if (read)
        read.value().drops.media = std::max(read.value().drops.media, PackageMediaFiles(archive));
    return read;
}

bool StartsAsZip(const std::string& path) {
    const int file = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (file < 0)
        return false;
    std::array<char, kZipStart.size()> start{};
    const ssize_t got = read(file, start.data(), start.size());
    close(file);
    return got == static_cast<ssize_t>(start.size()) &&
           LooksLikePackage(std::string_view(start.data(), start.size()));
}

// Why libzip cannot open the archive. A file that starts as a zip but has no zip directory
// at its end, or one that does not match it, was cut short or damaged on its way.
PackageRead ZipRefusal(zip_error_t* error, bool startsAsZip) {
    const int code = zip_error_code_zip(error);
    const bool cutShort = code == ZIP_ER_NOZIP && startsAsZip;
    if (cutShort || code == ZIP_ER_INCONS || code == ZIP_ER_EOF || code == ZIP_ER_CRC)
        return PackageRefusal(IncompleteOrDamagedReason(
            cutShort ? "it starts as a zip file but ends before the zip's list of its entries"
                     : zip_error_strerror(error)));
    return PackageRefusal(std::string("it is no zip file that can be read: ") +
                          zip_error_strerror(error));
}

}  // namespace

bool LooksLikePackage(std::string_view firstBytes) {
    return firstBytes.starts_with(kZipStart);
}

PackageRead ReadDeckPackage(const std::string& path) {
    struct stat status {};
    if (stat(path.c_str(), &status) == 0 && status.st_size == 0)
        return PackageRefusal("it is empty");
    int error = 0;
    const ZipWriter archive(zip_open(path.c_str(), ZIP_RDONLY, &error));
    if (!archive) {
        zip_error_t zipError;
        zip_error_init_with_code(&zipError, error);
        PackageRead read = ZipRefusal(&zipError, StartsAsZip(path));
        zip_error_fini(&zipError);
        return read;
    }
    return ReadArchive(archive.get(), static_cast<std::size_t>(status.st_size));
}

PackageRead ReadDeckPackageBytes(std::string_view bytes) {
    if (bytes.empty())
        return PackageRefusal("it is empty");
    zip_error_t zipError;
    zip_error_init(&zipError);
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &zipError);
    if (source == nullptr) {
        zip_error_fini(&zipError);
        return PackageRefusal("it is no zip file that can be read");
    }
    const ZipWriter archive(zip_open_from_source(source, ZIP_RDONLY, &zipError));
    if (!archive) {
        zip_source_free(source);
        PackageRead read = ZipRefusal(&zipError, LooksLikePackage(bytes));
        zip_error_fini(&zipError);
        return read;
    }
    zip_error_fini(&zipError);
    return ReadArchive(archive.get(), bytes.size());
}
