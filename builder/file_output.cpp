#include "file_output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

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

// Opens a fresh file beside `path` for the replacement, named so that no listing of
// quiz files ever takes it for one.
int OpenTemporaryBeside(const std::string& path, std::string& temporaryPath) {
    const std::size_t slash = path.rfind('/');
    const std::string folder =
        slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporaryPath = folder + "." + name.substr(0, 200) + "." + std::to_string(getpid()) + "-" +
                        std::to_string(attempt) + ".tmp";
        const int descriptor =
            open(temporaryPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (descriptor >= 0 || errno != EEXIST)
            return descriptor;
    }
    errno = EEXIST;
    return -1;
}

}  // namespace

std::string JoinPath(std::string_view folder, std::string_view name) {
    std::string path(folder);
    if (!path.empty() && path.back() != '/')
        path += '/';
    path += name;
    return path;
}

WriteStatus FileFailure(std::string_view action, const std::string& path, int error) {
    std::string message = "Cannot ";
    message += action;
    message += " \"";
    message += path;
    message += "\": ";
    message += std::strerror(error);
    message += '.';
    return WriteStatus::Failure(std::move(message));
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
    std::string temporaryPath;
    const int descriptor = OpenTemporaryBeside(path, temporaryPath);
    if (descriptor < 0)
        return FileFailure("write", path, errno);
    bool ok = WriteAll(descriptor, bytes);
    int error = errno;
    if (close(descriptor) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (ok && std::rename(temporaryPath.c_str(), path.c_str()) != 0) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        unlink(temporaryPath.c_str());
        return FileFailure("write", path, error);
    }
    return WriteStatus::Success();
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
