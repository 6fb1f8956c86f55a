#include "quiz_startup.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <utility>

#include "card_store.h"
#include "directory_search.h"
#include "password_gate.h"
#include "quiz_loader.h"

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

// Why a file that opened could not be loaded, or nothing when it loaded or the user was
// refused (the gate has said so already).
std::optional<std::string> LoadFailureReason(LoadResult result, bool isDirectory) {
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
    return isDirectory ? std::strerror(EISDIR) : "it could not be read";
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
    const std::vector<DirectoryEntry> entries = FindEntriesWithExtension(folder, ".sqa");
    if (entries.empty()) {
        return false;
    }
    quizPath = entries.front().path;
    return true;
}

void LoadStartupQuiz() {
    std::string quizPath;
    if (!StartupArguments().empty()) {
        quizPath = StartupArguments().front();
    } else if (!FindQuizFile(quizPath)) {
        return;
    }

    std::FILE* file = std::fopen(quizPath.c_str(), "rb");
    if (file == nullptr) {
        ReportUnreadable(quizPath, std::strerror(errno));
        return;
    }
    struct stat status {};
    const bool isDirectory = ::fstat(::fileno(file), &status) == 0 && S_ISDIR(status.st_mode);
    const LoadResult result = LoadQuizFile(file, PasswordGate);
    if (const auto reason = LoadFailureReason(result, isDirectory)) {
        ReportUnreadable(quizPath, *reason);
    }
}
