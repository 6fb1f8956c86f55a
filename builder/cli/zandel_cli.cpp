// zandel-cli FOLDER [--password-stdin]: the builder's create command without a window.
// zandel-cli --help / --version answer on standard output and exit 0.
// Exit status: 0 created, 1 no quiz file in the folder, 2 failure or wrong usage.
#include <cstdio>
#include <iostream>
#include <string>
#include <string_view>

#include "code_page.h"
#include "create_command.h"
#include "platform/info_request.h"

namespace {

constexpr int kExitCreated = 0;
constexpr int kExitNotFound = 1;
constexpr int kExitFailed = 2;

constexpr std::string_view kUsage = "usage: zandel-cli FOLDER [--password-stdin]";

struct Options {
    std::string folder;
    bool passwordFromStdin = false;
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
    return haveFolder || options.help || options.version;
}

// One line of standard input, taken as UTF-8 and converted to the legacy code page as a
// typed password is. False when standard input holds no line at all.
bool ReadPasswordLine(std::string& password) {
    std::string line;
    if (!std::getline(std::cin, line) && line.empty())
        return false;
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    std::u16string utf16;
    platform::ConvertUtf8ToUtf16(line, utf16);
    platform::ConvertUtf16ToAnsi(utf16, password);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        std::cerr << kUsage << '\n';
        return kExitFailed;
    }
    if (options.help) {
        std::cout << kUsage << '\n'
                  << "Writes the merged quiz file, the EPUB tree and the browser page of FOLDER.\n"
                  << "--password-stdin  the quiz password is the first line of standard input\n"
                  << "--help            print this help and exit\n"
                  << "--version         print the version and exit\n"
                  << "Exit status: 0 created, 1 not found, 2 failure or wrong usage.\n"
                  << "The folder, the outputs and the limits: man zandel-cli\n";
        return kExitCreated;
    }
    if (options.version) {
        std::cout << platform::VersionLine({"zandel-cli", SQA_VERSION, {}}) << '\n';
        return kExitCreated;
    }

    std::string password;
    if (options.passwordFromStdin) {
        if (!ReadPasswordLine(password)) {
            std::cerr << "zandel-cli: no password line on standard input.\n";
            return kExitFailed;
        }
        g_passwordOn = 1;
    }

    const CreateResult result = RunCreateCommand(options.folder, password);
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
    std::cerr << result.message << '\n';
    return kExitFailed;
}
