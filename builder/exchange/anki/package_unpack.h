// The collection of an Anki package (a zip), unpacked into a private temporary folder:
// checked for a package version that is read, found under the name of its form, and copied
// out (through zstd for the current form) to at most kMaxCollectionBytes.
#pragma once

#include <zip.h>

#include <cstddef>
#include <string>
#include <vector>

#include "builder/common/result.h"

// The collection a package holds is copied out, uncompressed, to at most this many bytes:
// a collection larger than this holds far more than any quiz file, and a hostile zip or
// zstd frame must not fill the disk.
inline constexpr std::size_t kMaxCollectionBytes = 128u * 1024 * 1024;

class UnpackedCollection {
  public:
    UnpackedCollection() = default;
    ~UnpackedCollection();  // removes the folder and what it holds
    UnpackedCollection(const UnpackedCollection&) = delete;
    UnpackedCollection& operator=(const UnpackedCollection&) = delete;

    // Unpacks the collection of `archive`, or says why it cannot be.
    Result<> Unpack(zip_t* archive);
    const std::string& Path() const { return path_; }

  private:
    std::string Refusal(zip_t* archive);  // empty once unpacked

    std::string folder_;
    std::string path_;
};

// The media files a package carries: its entries named by a number.
std::size_t PackageMediaFiles(zip_t* archive);
