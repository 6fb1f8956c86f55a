#include "builder/file_output.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// Writes all of `bytes` to an open descriptor, going on after a short write.
bool WriteAll(int descriptor, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = write(descriptor, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

constexpr std::string_view kTemporaryPrefix = ".zandel-unfinished-";
constexpr std::string_view kTemporarySuffix = ".tmp";

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Opens a fresh file beside `path` for the replacement. Its name,
// ".zandel-unfinished-<process id>-<attempt>.tmp", is one that no listing of quiz files
// takes and that tells a later create whose file it was.
int OpenTemporaryBeside(const std::string& path, std::string& temporaryPath) {
    const std::string folder = FolderOf(path);
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporaryPath = folder + std::string(kTemporaryPrefix) + std::to_string(getpid()) + "-" +
                        std::to_string(attempt) + std::string(kTemporarySuffix);
        const int descriptor =
            open(temporaryPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (descriptor >= 0 || errno != EEXIST)
            return descriptor;
    }
    errno = EEXIST;
    return -1;
}

// The process id in a name of OpenTemporaryBeside's pattern, or 0 for any other name.
pid_t WriterOfTemporary(std::string_view name) {
    if (!name.starts_with(kTemporaryPrefix) || !name.ends_with(kTemporarySuffix))
        return 0;
    name.remove_prefix(kTemporaryPrefix.size());
    name.remove_suffix(kTemporarySuffix.size());
    const std::size_t dash = name.find('-');
    if (dash == 0 || dash == std::string_view::npos || dash + 1 == name.size())
        return 0;
    const auto digits = [](std::string_view text) {
        return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    const std::string_view process = name.substr(0, dash);
    if (process.size() > 9 || !digits(process) || !digits(name.substr(dash + 1)))
        return 0;
    return static_cast<pid_t>(std::stol(std::string(process)));
}

// Makes a rename durable: the folder's entry reaches the disk too.
void SyncFolderOf(const std::string& path) {
    const std::string folder = FolderOf(path);
    const int descriptor =
        open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor >= 0) {
        fsync(descriptor);
        close(descriptor);
    }
}

// Writes `bytes` to a temporary file beside `path`, flushes it to the disk and moves it to
// `path` with `place`, a rename of one kind or another that returns 0 or sets errno.
template <typename Place>
WriteStatus WriteBesideAndPlace(const std::string& path, std::string_view bytes, Place place) {
    std::string temporaryPath;
    const int descriptor = OpenTemporaryBeside(path, temporaryPath);
    if (descriptor < 0)
        return FileFailure("write", path, errno);
    bool ok = WriteAll(descriptor, bytes);
    int error = errno;
    // On the disk before the rename, so that a power cut leaves the old file or the new
    // one, never a new name over missing bytes.
    if (ok && fsync(descriptor) != 0) {
        ok = false;
        error = errno;
    }
    if (close(descriptor) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (ok && place(temporaryPath, path) != 0) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        unlink(temporaryPath.c_str());
        return FileFailure("write", path, error);
    }
    SyncFolderOf(path);
    return WriteStatus::Success();
}

}  // namespace

std::string JoinPath(std::string_view folder, std::string_view name) {
    std::string path(folder);
    if (!path.empty() && path.back() != '/')
        path += '/';
    path += name;
    return path;
}

std::string CannotMessage(std::string_view action, std::string_view path, std::string_view reason) {
    std::string message = "Cannot ";
    message += action;
    message += " \"";
    message += path;
    message += "\": ";
    message += reason;
    message += '.';
    return message;
}

WriteStatus FileFailure(std::string_view action, const std::string& path, int error) {
    return WriteStatus::Failure(CannotMessage(action, path, std::strerror(error)));
}

WriteStatus WriteWholeFile(const std::string& path, std::string_view bytes) {
    const int descriptor = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (descriptor < 0)
        return FileFailure("write", path, errno);
    const bool written = WriteAll(descriptor, bytes);
    const int writeError = errno;
    const bool closed = close(descriptor) == 0;
    if (!written || !closed)
        return FileFailure("write", path, written ? errno : writeError);
    return WriteStatus::Success();
}

WriteStatus ReplaceFileWhole(const std::string& path, std::string_view bytes) {
    return WriteBesideAndPlace(path, bytes, [](const std::string& from, const std::string& to) {
        return std::rename(from.c_str(), to.c_str());
    });
}

WriteStatus WriteNewFileWhole(const std::string& path, std::string_view bytes) {
    return WriteBesideAndPlace(path, bytes, [](const std::string& from, const std::string& to) {
        const int placed =
            renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
        if (placed == 0 || errno != EINVAL)
            return placed;
        // A file system without that rename: a second name that cannot replace a file, then
        // the temporary name taken away.
        if (link(from.c_str(), to.c_str()) != 0)
            return -1;
        unlink(from.c_str());
        return 0;
    });
}

int RemoveAbandonedTemporaries(const std::string& folder) {
    std::unique_ptr<DIR, int (*)(DIR*)> directory(opendir(folder.c_str()), closedir);
    if (!directory)
        return 0;
    int removed = 0;
    while (const dirent* entry = readdir(directory.get())) {
        const pid_t writer = WriterOfTemporary(entry->d_name);
        if (writer == 0)
            continue;
        // A create that still runs in another process keeps its file.
        if (writer != getpid() && (kill(writer, 0) == 0 || errno != ESRCH))
            continue;
        if (unlinkat(dirfd(directory.get()), entry->d_name, 0) == 0)
            ++removed;
    }
    return removed;
}

WriteStatus MakeFolder(const std::string& path) {
    if (mkdir(path.c_str(), 0777) == 0)
        return WriteStatus::Success();
    const int error = errno;
    struct stat status {};
    if (error == EEXIST && stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode))
        return WriteStatus::Success();
    return FileFailure("make the folder", path, error == EEXIST ? ENOTDIR : error);
}
