// zandel-cli FOLDER [--password-stdin]: the builder's create command without a window.
// zandel-cli --help / --version answer on standard output and exit 0.
// Exit status: 0 created, 1 no quiz file in the folder, 2 failure or wrong usage.
// zandel-cli --check FOLDER: the folder's quiz files read as a create reads them, nothing
// written; one line per finding. Exit status: 0 nothing found, 1 findings, 2 failure.
#include <openssl/crypto.h>

#include <iostream>
#include <string>
#include <string_view>

#include "builder/create_command.h"
#include "builder/folder_check.h"
#include "builder/typed_password.h"
#include "platform/info_request.h"

namespace {

constexpr int kExitCreated = 0;
constexpr int kExitNotFound = 1;
constexpr int kExitFailed = 2;
constexpr int kExitClean = 0;
constexpr int kExitFindings = 1;

// Every message of a failure starts with the program's name, as other tools' do.
std::ostream& Error() {
    return std::cerr << "zandel-cli: ";
}

constexpr std::string_view kUsage =
    "usage: zandel-cli FOLDER [--password-stdin]\n"
    "       zandel-cli --check FOLDER";

struct Options {
    std::string folder;
    bool passwordFromStdin = false;
    bool check = false;
    bool help = false;
    bool version = false;
};

bool ParseOptions(int argc, char** argv, Options& options) {
    bool haveFolder = false;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (!optionsEnded && argument == "--") {
            optionsEnded = true;
        } else if (!optionsEnded && argument == "--password-stdin") {
            options.passwordFromStdin = true;
        } else if (!optionsEnded && argument == "--check") {
            options.check = true;
        } else if (!optionsEnded && (argument == "--help" || argument == "-h")) {
            options.help = true;
        } else if (!optionsEnded && argument == "--version") {
            options.version = true;
        } else if (!optionsEnded && argument.size() > 1 && argument.front() == '-') {
            return false;
        } else if (haveFolder) {
            return false;
        } else {
            options.folder = argument;
            haveFolder = true;
        }
    }
    if (options.check && options.passwordFromStdin)
        return false;
    return haveFolder || options.help || options.version;
}

// One line of standard input, taken as UTF-8, without its line end. False when standard
// input holds no line at all.
bool ReadPasswordLine(std::string& line) {
    if (!std::getline(std::cin, line) && line.empty())
        return false;
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return true;
}

int RunCheck(const std::string& startDirectory, const std::string& folderText) {
    const FolderCheck check = CheckFolder(startDirectory, folderText);
    if (!check.readable) {
        Error() << check.failure << '\n';
        return kExitFailed;
    }
    for (const Finding& finding : check.findings)
        std::cout << FindingText(folderText, finding) << '\n';
    std::cout << CheckSummary(check) << '\n';
    return check.findings.empty() ? kExitClean : kExitFindings;
}

}  // namespace

int main(int argc, char** argv) {
    // A relative folder is read from here.
    const std::string startDirectory = CurrentDirectory();
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        std::cerr << kUsage << '\n';
        return kExitFailed;
    }
    if (options.help) {
        std::cout
            << kUsage << '\n'
            << "Writes the merged quiz file, the e-book, the EPUB tree and the browser page of\n"
            << "FOLDER.\n"
            << "--password-stdin  the quiz password is the first line of standard input\n"
            << "--check           write nothing; list what is wrong in the quiz files, one\n"
            << "                  FILE:LINE: message per line\n"
            << "--help            print this help and exit\n"
            << "--version         print the version and exit\n"
            << "Exit status: 0 created, 1 not found, 2 failure or wrong usage;\n"
            << "with --check: 0 nothing to report, 1 findings, 2 failure or wrong usage.\n"
            << "The folder, the outputs and the limits: man zandel-cli\n";
        return kExitCreated;
    }
    if (options.version) {
        std::cout << platform::VersionLine({"zandel-cli", SQA_VERSION, {}}) << '\n';
        return kExitCreated;
    }
    if (options.check)
        return RunCheck(startDirectory, options.folder);

    CreateRequest request{startDirectory, options.folder, {}};
    if (options.passwordFromStdin) {
        std::string typed;
        if (!ReadPasswordLine(typed)) {
            Error() << "no password line on standard input.\n";
            return kExitFailed;
        }
        // Stored in the legacy code page as a password typed in the window is.
        std::string refusal;
        const bool converted = Utf8PasswordToCodePage(typed, request.passwordLine, refusal);
        OPENSSL_cleanse(typed.data(), typed.size());
        if (!converted) {
            Error() << refusal << '\n';
            return kExitFailed;
        }
    }

    const CreateResult result = RunCreateCommand(request);
    OPENSSL_cleanse(request.passwordLine.data(), request.passwordLine.size());
    switch (result.outcome) {
        case CreateOutcome::kCreated:
            std::cout << result.message << '\n';
            return kExitCreated;
        case CreateOutcome::kNotFound:
            std::cout << result.message << '\n';
            return kExitNotFound;
        case CreateOutcome::kFailed:
            break;
    }
    Error() << result.message << '\n';
    return kExitFailed;
}
