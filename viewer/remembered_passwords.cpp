#include "viewer/remembered_passwords.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>

#include "platform/careful_file.h"
#include "viewer/printable.h"

namespace {

// Bytes before the first entry of the remembered-passwords file; a reader skips them.
constexpr long kHeaderBytes = 5;
// The reader takes a line in pieces of at most this many bytes, NUL included.
constexpr int kEntryReadBytes = 256;
// How a link in a file's place is told.
constexpr const char* kSymbolicLink = "a symbolic link";
// The user's folder of remembered passwords holds digests of passwords: the user's alone.
constexpr unsigned kFolderMode = 0700;

std::string JoinPath(const std::string& folder, const char* name) {
    // Staying empty lets the nested call in RememberedPasswordsFilesFor yield an empty path
    // instead of one under the root.
    if (folder.empty()) {
        return {};
    }
    return folder.back() == '/' ? folder + name : folder + '/' + name;
}

enum class FileLookUp { kAbsent, kFound, kNotFound, kUnusable };

FileLookUp LookUpInFile(const std::string& path, const std::string& digest) {
    if (path.empty()) {
        return FileLookUp::kAbsent;
    }
    const auto unusable = [&path](const char* reason) {
        std::fprintf(stderr, "Mirvo: remembered passwords \"%s\" not used: %s\n",
                     Printable(path).c_str(), reason);
        return FileLookUp::kUnusable;
    };
    // A link is told and counts as empty, wherever it leads: what it points to is no file
    // of remembered passwords that the user made, and the file is never written through it.
    struct stat named {};
    if (::lstat(path.c_str(), &named) == 0 && S_ISLNK(named.st_mode)) {
        return unusable(kSymbolicLink);
    }
    std::string reason;
    bool absent = false;
    const platform::OwnedFile file = platform::OpenRegularFileForReading(path, reason, &absent);
    if (!file) {
        if (absent) {
            return FileLookUp::kAbsent;
        }
        return unusable(reason.c_str());
    }
    // The entry looked at is the one opened, not a link put in its place in between.
    struct stat opened {};
    if (::fstat(::fileno(file.get()), &opened) != 0 || opened.st_ino != named.st_ino ||
        opened.st_dev != named.st_dev) {
        return unusable(kSymbolicLink);
    }
    if (std::fseek(file.get(), kHeaderBytes, SEEK_SET) != 0) {
        return FileLookUp::kNotFound;
    }
    char line[kEntryReadBytes];
    while (std::fgets(line, sizeof line, file.get()) != nullptr) {
        // A file carried over from a platform with CR LF line ends reads the same.
        line[std::strcspn(line, "\r\n")] = '\0';
        if (digest == line) {
            return FileLookUp::kFound;
        }
    }
    return FileLookUp::kNotFound;
}

}  // namespace

RememberedPasswordsFiles RememberedPasswordsFilesFor(const std::string& programFolder,
                                                     const std::string& userStateFolder) {
    return {JoinPath(programFolder, kRememberedPasswordsName),
            JoinPath(JoinPath(userStateFolder, "mirvo"), kRememberedPasswordsName)};
}

RememberedLookUp LookUpRememberedDigest(const RememberedPasswordsFiles& files,
                                        const std::string& digest) {
    RememberedLookUp result;
    // A hit here leaves the user's file unopened, so perUserUnusable stays false.
    if (LookUpInFile(files.besideProgram, digest) == FileLookUp::kFound) {
        result.found = true;
        return result;
    }
    const FileLookUp perUser = LookUpInFile(files.perUser, digest);
    result.found = perUser == FileLookUp::kFound;
    result.perUserUnusable = perUser == FileLookUp::kUnusable;
    return result;
}

void RememberDigest(const RememberedPasswordsFiles& files, const std::string& digest) {
    if (files.perUser.empty()) {
        std::fputs(
            "Mirvo: the password is not remembered: neither XDG_STATE_HOME nor HOME names a "
            "folder.\n",
            stderr);
        return;
    }
    // RememberedPasswordsFilesFor ends the path in a slash and the file name, so cutting at the
    // last slash leaves the folder to create.
    const std::string folder = files.perUser.substr(0, files.perUser.rfind('/'));
    std::string reason;
    if (platform::MakeFolders(folder, kFolderMode, reason)) {
        const std::string header(kHeaderBytes, '\0');
        // The line end keeps the next digest on a line of its own. A refusal falls through to the
        // message below, which a failed MakeFolders reaches as well.
        if (platform::AppendToRegularFile(files.perUser, header, digest + "\n", reason) !=
            platform::AppendOutcome::kRefused) {
            return;
        }
    }
    std::fprintf(stderr, "Mirvo: the password is not remembered in \"%s\": %s\n",
                 Printable(files.perUser).c_str(), reason.c_str());
}
