/*
 * Opens a deck package from a path or from bytes in memory and reads the collection in it. Both
 * ways end in ReadArchive, which unpacks the collection, reads it through its path and then counts
 * the package's media files. Failure to open or unpack comes back as a refusal with a reason, and
 * the archive is closed on each way out.
 */
#include "builder/exchange/anki/apkg_reader.h"

#include <zip.h>

#include <algorithm>
#include <memory>

#include "builder/exchange/anki/collection_reader.h"
#include "builder/exchange/anki/package_unpack.h"

namespace {

constexpr std::string_view kZipStart = "PK\x03\x04";

struct ZipCloser {
    // Closes the archive without writing anything back to it.
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
using ZipWriter = std::unique_ptr<zip_t, ZipCloser>;

PackageRead ReadArchive(zip_t* archive) {
    // Stays in scope until the reading is over, since ReadAnkiCollection works from its path.
    UnpackedCollection collection;
    if (const Result<> unpacked = collection.Unpack(archive); !unpacked)
        return PackageRefusal(unpacked.reason());
    // The larger of the two media counts is kept: 5 from the collection and 2 from the package
    // give 5.
    PackageRead read = ReadAnkiCollection(collection.Path());
    // The files a package carries, or where it carries none, the references to them.
    if (read)
        read.value().drops.media = std::max(read.value().drops.media, PackageMediaFiles(archive));
    return read;
}

}  // namespace

bool LooksLikePackage(std::string_view firstBytes) {
    return firstBytes.starts_with(kZipStart);
}

PackageRead ReadDeckPackage(const std::string& path) {
    int error = 0;
    const ZipWriter archive(zip_open(path.c_str(), ZIP_RDONLY, &error));
    if (!archive) {
        zip_error_t zipError;
        zip_error_init_with_code(&zipError, error);
        // The error text belongs to zipError, so it is copied into the refusal before
        // zip_error_fini releases it.
        PackageRead read = PackageRefusal(std::string("it is no zip file that can be read: ") +
                                          zip_error_strerror(&zipError));
        zip_error_fini(&zipError);
        return read;
    }
    return ReadArchive(archive.get());
}

PackageRead ReadDeckPackageBytes(std::string_view bytes) {
    zip_error_t zipError;
    zip_error_init(&zipError);
    // The 0 tells libzip not to free the buffer. It reads from the caller's bytes directly, so
    // they must stay valid until the archive is closed, which happens before this function
    // returns.
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &zipError);
    if (source == nullptr) {
        zip_error_fini(&zipError);
        return PackageRefusal("it is no zip file that can be read");
    }
    const ZipWriter archive(zip_open_from_source(source, ZIP_RDONLY, &zipError));
    if (!archive) {
        // An archive that opened owns the source and frees it; after a failed open it is still
        // ours to free.
        zip_source_free(source);
        PackageRead read = PackageRefusal(std::string("it is no zip file that can be read: ") +
                                          zip_error_strerror(&zipError));
        zip_error_fini(&zipError);
        return read;
    }
    zip_error_fini(&zipError);
    return ReadArchive(archive.get());
}
