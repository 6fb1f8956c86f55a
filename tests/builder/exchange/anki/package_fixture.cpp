/*
 * Builds a zip at `path` from names and bytes held in memory, for tests that need a package.
 */
#include "tests/builder/exchange/anki/package_fixture.h"

#include <unistd.h>
#include <zip.h>

std::string WritePackageFile(const PackageEntries& entries, const std::string& path) {
    unlink(path.c_str());
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    for (const auto& [name, bytes] : entries) {
        // The 0 leaves the bytes with `entries`, from which libzip reads them at zip_close.
        zip_source_t* source = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
        zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8);
    }
    zip_close(archive);
    return path;
}
