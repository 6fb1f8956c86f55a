#include "viewer/quiz_startup.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <optional>

#include "core/quiz_file_name.h"
#include "core/quiz_loader.h"
#include "platform/careful_file.h"
#include "platform/code_page.h"
#include "platform/directory_search.h"
#include "platform/folder_bounds.h"
#include "platform/user_state_folder.h"
#include "viewer/password_gate.h"
#include "viewer/printable.h"

namespace {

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

void ReportUnreadable(const std::string& path, const std::string& reason) {
    std::fprintf(stderr, "Mirvo: quiz file \"%s\" not loaded: %s\n", Printable(path).c_str(),
                 reason.c_str());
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

// A link found in the program folder (which may have come in a stranger's archive) that
// leads to a file out of it. A link to nothing is left to the open, which says so.
bool LinksOutOfFolder(const std::string& path, const std::string& folder) {
    return platform::IsSymbolicLink(path) && !platform::RealPath(path).empty() &&
           !platform::LeadsInsideFolder(path, platform::RealPath(folder));
}

}  // namespace

std::string ProgramFolder() {
    const std::string program = ProgramFileFromProc();
    const std::size_t slash = program.rfind('/');
    if (slash == std::string::npos) {
        return {};
    }
    return slash == 0 ? std::string("/") : program.substr(0, slash);
}

bool FindQuizFile(const std::string& folder, std::string& quizPath) {
    if (folder.empty()) {
        return false;  // never the current directory in its place
    }
    const std::vector<platform::DirectoryEntry> entries =
        platform::FindEntriesWithExtension(folder, kQuizFileExtension);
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

void LoadStartupQuiz(const QuizStartup& startup, QuizReader& quiz) {
    FallBackFromUnknownCodePage();
    const std::string programFolder =
        startup.programFolder.empty() ? ProgramFolder() : startup.programFolder;
    std::string quizPath;
    if (!startup.arguments.empty()) {
        quizPath = startup.arguments.front();
    } else if (!FindQuizFile(programFolder, quizPath)) {
        return;
    } else if (LinksOutOfFolder(quizPath, programFolder)) {
        // A file named on the command line is the user's own choice; this one is not.
        ReportUnreadable(quizPath,
                         "a link to a file outside the program folder, which is not followed");
        return;
    }

    std::string reason;
    platform::OwnedFile file = platform::OpenRegularFileForReading(quizPath, reason);
    if (!file) {
        ReportUnreadable(quizPath, reason);
        return;
    }
    const RememberedPasswordsFiles remembered = RememberedPasswordsFilesFor(
        programFolder,
        platform::UserStateFolder(std::getenv("XDG_STATE_HOME"), std::getenv("HOME")));
    const auto gate = [&remembered, &startup](const char* passwordLine) {
        return PasswordGate(passwordLine, remembered, startup.passwordDialogs);
    };
    // The loader closes the file.
    if (const auto failure = LoadFailureReason(LoadQuizFile(file.release(), gate, quiz))) {
        ReportUnreadable(quizPath, *failure);
    }
}
