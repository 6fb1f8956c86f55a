#include "viewer/quiz_startup.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <utility>

#include "core/card_store.h"
#include "core/quiz_loader.h"
#include "platform/code_page.h"
#include "platform/directory_search.h"
#include "viewer/password_gate.h"

namespace {

std::optional<std::string>& ProgramFolderOverride() {
    static std::optional<std::string> folder;
    return folder;
}

std::vector<std::string>& StartupArguments() {
    static std::vector<std::string> arguments;
    return arguments;
}

std::string ProgramFileFromProc() {
    std::string path(256, '\0');
    for (;;) {
        const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size());
        if (length < 0) {
            return {};
        }
        if (static_cast<std::size_t>(length) < path.size()) {
            path.resize(static_cast<std::size_t>(length));
            return path;
        }
        path.resize(path.size() * 2);
    }
}

// A file name can hold control characters; they must not reach the terminal.
std::string Printable(std::string_view text) {
    std::string shown(text);
    for (char& c : shown) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            c = '?';
        }
    }
    return shown;
}

void ReportUnreadable(const std::string& path, const std::string& reason) {
    std::fprintf(stderr, "Mirvo: quiz file \"%s\" not loaded: %s\n", Printable(path).c_str(),
                 reason.c_str());
}

// Why anything but a regular file is no quiz file, in the words the system has for it.
std::string NotARegularFileReason(mode_t mode) {
    if (S_ISDIR(mode)) {
        return std::strerror(EISDIR);
    }
    return S_ISFIFO(mode) ? "a named pipe, not a regular file" : "not a regular file";
}

// Opens the quiz file for reading, looking at what it is first: opening a named pipe for
// reading would wait for a writer before any window shows, and a device can read forever.
// Null, with `reason` set, for anything but a regular file.
std::FILE* OpenRegularFile(const std::string& path, std::string& reason) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        reason = std::strerror(errno);
        return nullptr;
    }
    if (!S_ISREG(status.st_mode)) {
        reason = NotARegularFileReason(status.st_mode);
        return nullptr;
    }
    // Should the entry be swapped for a pipe in between, the open still does not wait.
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
        reason = std::strerror(errno);
        return nullptr;
    }
    std::FILE* file = nullptr;
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        reason = NotARegularFileReason(status.st_mode);
    } else if (::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) & ~O_NONBLOCK) != 0 ||
               (file = ::fdopen(descriptor, "rb")) == nullptr) {
        reason = std::strerror(errno);
    }
    if (file == nullptr) {
        ::close(descriptor);
    }
    return file;
}

// Why a file that opened could not be loaded, or nothing when it loaded or the user was
// refused (the gate has said so already).
std::optional<std::string> LoadFailureReason(LoadResult result) {
    switch (result) {
        case LoadResult::kLoaded:
        case LoadResult::kPasswordRefused:
            return std::nullopt;
        case LoadResult::kTooLarge:
            return "larger than " + std::to_string(kMaxQuizFileBytes) +
                   " bytes, the most a quiz file may hold";
        case LoadResult::kReadFailed:
            break;
    }
    return "it could not be read";
}

}  // namespace

std::string ProgramFolder() {
    if (ProgramFolderOverride()) {
        return *ProgramFolderOverride();
    }
    const std::string program = ProgramFileFromProc();
    const std::size_t slash = program.rfind('/');
    if (slash == std::string::npos) {
        return {};
    }
    return slash == 0 ? std::string("/") : program.substr(0, slash);
}

void SetProgramFolderForTesting(std::string folder) {
    if (folder.empty()) {
        ProgramFolderOverride().reset();
    } else {
        ProgramFolderOverride() = std::move(folder);
    }
}

void SetStartupArguments(std::vector<std::string> arguments) {
    StartupArguments() = std::move(arguments);
}

bool FindQuizFile(std::string& quizPath) {
    const std::string folder = ProgramFolder();
    if (folder.empty()) {
        return false;  // never the current directory in its place
    }
    const std::vector<platform::DirectoryEntry> entries =
        platform::FindEntriesWithExtension(folder, ".sqa");
    if (entries.empty()) {
        return false;
    }
    quizPath = entries.front().path;
    return true;
}

void FallBackFromUnknownCodePage() {
    std::string unknown = platform::UnknownCodePageMessage();
    if (unknown.empty()) {
        return;
    }
    platform::SetAnsiCodePage(platform::CodePageFromLocaleEnvironment());
    unknown.pop_back();  // the full stop: the sentence goes on
    std::fprintf(stderr, "Mirvo: %s; the locale's code page %s is used.\n",
                 Printable(unknown).c_str(), platform::AnsiCodePage().c_str());
}

void LoadStartupQuiz() {
    FallBackFromUnknownCodePage();
    std::string quizPath;
    if (!StartupArguments().empty()) {
        quizPath = StartupArguments().front();
    } else if (!FindQuizFile(quizPath)) {
        return;
    }

    std::string reason;
    std::FILE* file = OpenRegularFile(quizPath, reason);
    if (file == nullptr) {
        ReportUnreadable(quizPath, reason);
        return;
    }
    if (const auto failure = LoadFailureReason(LoadQuizFile(file, PasswordGate))) {
        ReportUnreadable(quizPath, *failure);
    }
}
