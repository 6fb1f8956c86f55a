// The collection of an Anki package (a zip), unpacked into a file of its own: checked for a
// package version that is read, found under the name of its form, and copied out (through
// zstd for the current form) to at most kMaxCollectionBytes. The file has no name while it
// is written, and a name in a private temporary folder only from just before SQLite opens
// it to just after, so that an import stopped at any point leaves nothing behind.
#pragma once

#include <signal.h>
#include <zip.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "builder/common/result.h"
#include "platform/file_descriptor.h"

// The collection a package holds is copied out, uncompressed, to at most this many bytes:
// a collection larger than this holds far more than any quiz file, and a hostile zip or
// zstd frame must not fill the disk.
inline constexpr std::size_t kMaxCollectionBytes = 128u * 1024 * 1024;

// The start of the temporary folders' names, in $TMPDIR (or /tmp).
inline constexpr std::string_view kImportFolderPrefix = "zandel-import-";

class UnpackedCollection {
  public:
    UnpackedCollection() = default;
    ~UnpackedCollection();  // removes the file's name if it has one; the file closes
    UnpackedCollection(const UnpackedCollection&) = delete;
    UnpackedCollection& operator=(const UnpackedCollection&) = delete;

    // Unpacks the collection of `archive`, first removing what imports of this user that
    // were killed left in the temporary folder.
    Result<> Unpack(zip_t* archive);

    // The path of the collection, named until Unname(). SIGINT, SIGTERM and SIGHUP wait
    // (blocked on this thread) while it has a name.
    Result<std::string> Name();
    // Removes the name and its folder: the file lives on for whoever has it open.
    void Unname();

  private:
    platform::FileDescriptor descriptor_;
    std::string folder_;
    std::string path_;
    bool signalsBlocked_ = false;
    sigset_t signalsBefore_{};
};

// Removes, in the temporary folder `base`, what an import of this user that was killed
// may have left: folders named kImportFolderPrefix and six characters that are the user's,
// not changed in the last minute, with the collection files of an import in them. Never
// follows a symbolic link, and leaves a folder that holds anything else.
void RemoveLeftoverImports(const std::string& base);

// Why a package that was cut short or damaged on its way is not read: `what` is wrong.
std::string IncompleteOrDamagedReason(std::string_view what);

// Why a package that holds only the placeholder collection that current Anki adds for older
// versions (one note asking to update Anki) is not read.
std::string PlaceholderCollectionReason();

// The temporary folder: $TMPDIR, or /tmp.
std::string ImportTemporaryFolder();

// The media files a package carries: its entries named by a number.
std::size_t PackageMediaFiles(zip_t* archive);
