#include "viewer/quiz_startup.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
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

// The quiz was not loaded: said on standard error, and handed to the window.
QuizOpening NotLoaded(const std::string& path, const std::string& reason) {
    QuizOpening opening{QuizOpening::Kind::kNotLoaded, path, reason};
    std::fprintf(stderr, "Mirvo: %s\n", NotLoadedSentence(opening).c_str());
    return opening;
}

// An e-book or another ZIP archive given by mistake: its bytes would pair up as cards of
// garbage (and a password line of garbage would even be asked for).
bool IsZipArchive(std::FILE* file) {
    static constexpr char kZipSignature[4] = {'P', 'K', '\x03', '\x04'};
    char start[sizeof kZipSignature] = {};
    const bool zip = std::fread(start, 1, sizeof start, file) == sizeof start &&
                     std::memcmp(start, kZipSignature, sizeof start) == 0;
    std::rewind(file);
    return zip;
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

std::string NotLoadedSentence(const QuizOpening& opening) {
    return "quiz file \"" + Printable(opening.path) + "\" not loaded: " + opening.reason;
}

namespace {

std::string ProgramFolderOf(const QuizStartup& startup) {
    return startup.programFolder.empty() ? ProgramFolder() : startup.programFolder;
}

QuizOpening LoadQuizAt(const QuizStartup& startup, const std::string& quizPath, LoadedQuiz& quiz) {
    std::string reason;
    platform::OwnedFile file = platform::OpenRegularFileForReading(quizPath, reason);
    if (!file) {
        return NotLoaded(quizPath, reason);
    }
    if (IsZipArchive(file.get())) {
        return NotLoaded(
            quizPath, "a ZIP archive, such as an e-book, not a quiz file: Mirvo opens .sqa files");
    }
    const RememberedPasswordsFiles remembered = RememberedPasswordsFilesFor(
        ProgramFolderOf(startup),
        platform::UserStateFolder(std::getenv("XDG_STATE_HOME"), std::getenv("HOME")));
    const auto gate = [&remembered, &startup](const char* passwordLine) {
        return PasswordGate(passwordLine, remembered, startup.passwordDialogs);
    };
    // The file's bytes only while they load; untouched pages of the buffer are never taken.
    const auto buffer = std::make_unique_for_overwrite<QuizFileBuffer>();
    // The loader closes the file.
    const LoadResult loaded = LoadQuizFile(file.release(), gate, *buffer, quiz.cards, quiz.title);
    if (const auto failure = LoadFailureReason(loaded)) {
        return NotLoaded(quizPath, *failure);
    }
    return {loaded == LoadResult::kLoaded ? QuizOpening::Kind::kLoaded
                                          : QuizOpening::Kind::kPasswordRefused,
            quizPath,
            {}};
}

}  // namespace

QuizOpening LoadStartupQuiz(const QuizStartup& startup, LoadedQuiz& quiz) {
    FallBackFromUnknownCodePage();
    const std::string programFolder = ProgramFolderOf(startup);
    std::string quizPath;
    if (!startup.arguments.empty()) {
        quizPath = startup.arguments.front();
    } else if (!FindQuizFile(programFolder, quizPath)) {
        return {QuizOpening::Kind::kNothingToOpen, programFolder, {}};
    } else if (LinksOutOfFolder(quizPath, programFolder)) {
        // A file named on the command line is the user's own choice; this one is not.
        return NotLoaded(quizPath,
                         "a link to a file outside the program folder, which is not followed");
    }
    return LoadQuizAt(startup, quizPath, quiz);
}

QuizOpening LoadChosenQuiz(const QuizStartup& startup, const std::string& path, LoadedQuiz& quiz) {
    return LoadQuizAt(startup, path, quiz);
}
