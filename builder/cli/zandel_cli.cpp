// zandel-cli FOLDER [--password-stdin]: the builder's create command without a window.
// zandel-cli --help / --version answer on standard output and exit 0.
// Exit status: 0 created, 1 no quiz file in the folder, 2 failure or wrong usage.
// zandel-cli --check FOLDER: the folder's quiz files read as a create reads them, nothing
// written; one line per finding. Exit status: 0 nothing found, 1 findings, 2 failure.
// zandel-cli --import FILE FOLDER: another program's deck as a quiz file of the folder.
// Exit status: 0 imported, 2 refused (nothing written) or wrong usage.
// zandel-cli --export FORMAT FOLDER [--output FILE]: the folder's cards, read as a create
// reads them, for another program. Exit status as a create's. FILE "-" is standard
// output (the message then goes to standard error).
#include <openssl/crypto.h>

#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "builder/check/folder_check.h"
#include "builder/common/message_text.h"
#include "builder/create_command.h"
#include "builder/exchange/export_command.h"
#include "builder/exchange/import_command.h"
#include "builder/pipeline/typed_password.h"
#include "platform/info_request.h"

namespace {

constexpr int kExitClean = 0;
constexpr int kExitFindings = 1;

// Every message of a failure starts with the program's name, as other tools' do.
std::ostream& Error() {
    return std::cerr << "zandel-cli: ";
}

constexpr std::string_view kUsage =
    "usage: zandel-cli FOLDER [--password-stdin]\n"
    "       zandel-cli --check FOLDER\n"
    "       zandel-cli --import FILE FOLDER\n"
    "       zandel-cli --export anki|apkg|mnemosyne|quizlet|study|study-app FOLDER [--output FILE]";

// What the command line asks for, set as its options are read: one at a time.
enum class OperationMode {
    kCreate,
    kCreateWithPasswordFromStdin,  // --password-stdin
    kCheck,                        // --check
    kImport,                       // --import
    kExport,                       // --export
};

struct Options {
    OperationMode mode = OperationMode::kCreate;
    std::string folder;
    std::string deckFile;  // --import
    ExportFormat format = ExportFormat::kAnki;
    std::string output;  // --output
    bool help = false;
    bool version = false;
    std::string unknownOption;  // the first argument that looked like an option and was none
};

// Takes `mode`, the one an option asks for; false when an earlier option asked for another.
bool SetMode(Options& options, OperationMode mode) {
    if (options.mode != OperationMode::kCreate && options.mode != mode)
        return false;
    options.mode = mode;
    return true;
}

bool ParseOptions(int argc, char** argv, Options& options) {
    std::vector<std::string> operands;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (!optionsEnded && argument == "--") {
            optionsEnded = true;
        } else if (!optionsEnded && argument == "--password-stdin") {
            if (!SetMode(options, OperationMode::kCreateWithPasswordFromStdin))
                return false;
        } else if (!optionsEnded && argument == "--check") {
            if (!SetMode(options, OperationMode::kCheck))
                return false;
        } else if (!optionsEnded && argument == "--import") {
            if (!SetMode(options, OperationMode::kImport))
                return false;
        } else if (!optionsEnded && argument == "--export") {
            if (i + 1 == argc || options.mode == OperationMode::kExport ||
                !SetMode(options, OperationMode::kExport) ||
                !ExportFormatNamed(argv[i + 1], options.format))
                return false;
            ++i;
        } else if (!optionsEnded && argument == "--output") {
            if (i + 1 == argc || !options.output.empty() || argv[i + 1][0] == '\0')
                return false;
            options.output = argv[++i];
        } else if (!optionsEnded && (argument == "--help" || argument == "-h")) {
            options.help = true;
        } else if (!optionsEnded && argument == "--version") {
            options.version = true;
        } else if (!optionsEnded && argument.size() > 1 && argument.front() == '-') {
            options.unknownOption = argument;
            return false;
        } else {
            operands.emplace_back(argument);
        }
    }
    const bool import = options.mode == OperationMode::kImport;
    if (options.help || options.version)
        return operands.size() <= (import ? 2u : 1u);
    if (!options.output.empty() && options.mode != OperationMode::kExport)
        return false;
    if (import) {
        if (operands.size() != 2)
            return false;
        options.deckFile = operands[0];
        options.folder = operands[1];
        return true;
    }
    if (operands.size() != 1)
        return false;
    options.folder = operands[0];
    return true;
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
    const Result<FolderCheck> checked = CheckFolder(startDirectory, folderText);
    if (!checked) {
        Error() << checked.reason() << '\n';
        return kExitFailed;
    }
    const FolderCheck& check = checked.value();
    for (const Finding& finding : check.findings)
        std::cout << FindingText(folderText, finding) << '\n';
    std::cout << CheckSummary(check) << '\n';
    return check.findings.empty() ? kExitClean : kExitFindings;
}

int RunImport(const std::string& startDirectory, const std::string& deckFile,
              const std::string& folder) {
    const ImportResult result = RunImportCommand(startDirectory, deckFile, folder);
    if (!result) {
        Error() << result.reason() << '\n';
        return kExitFailed;
    }
    std::cout << result.value() << '\n';
    return kExitCreated;
}

// The message where a script looks for it, and the exit status of the outcome. "Not
// found." is followed on standard error by the reason the check gives.
int Report(CreateOutcome outcome, const std::string& message, const CreateRequest& request) {
    (outcome == CreateOutcome::kFailed ? Error() : std::cout) << message << '\n';
    if (outcome == CreateOutcome::kNotFound) {
        for (const std::string& reason :
             NotFoundReasons(request.startDirectory, request.folderText))
            Error() << reason << '\n';
    }
    return ExitStatusOf(outcome);
}

int RunExport(const std::string& startDirectory, ExportFormat format, const std::string& folder,
              const std::string& output) {
    const CreateRequest request{startDirectory, folder, {}};
    const ExportResult result = RunExportCommand(request, format, output);
    if (result.outcome == CreateOutcome::kCreated && output == "-") {
        std::cout.write(result.standardOutput.data(),
                        static_cast<std::streamsize>(result.standardOutput.size()));
        std::cout.flush();
        std::cerr << result.message << '\n';
        return std::cout ? kExitCreated : kExitFailed;
    }
    return Report(result.outcome, result.message, request);
}

}  // namespace

int main(int argc, char** argv) {
    // A relative folder is read from here.
    const std::string startDirectory = CurrentDirectory();
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        if (!options.unknownOption.empty())
            Error() << "unknown option " << QuotedName(options.unknownOption) << "\n";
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
            << "--import FILE FOLDER\n"
            << "                  write the cards of FILE, a deck of Anki (notes in plain text,\n"
            << "                  or a package: .apkg, .colpkg), Mnemosyne or Quizlet\n"
            << "                  (tab-separated), to the new quiz file FOLDER/NAME.sqa (NAME:\n"
            << "                  FILE's name without its extension; a package: one quiz file\n"
            << "                  per deck, named by the deck); FOLDER is made if need be;\n"
            << "                  what is dropped or added (decks, tags, media, reverse cards,\n"
            << "                  fields, notes of other kinds) is one line each, and each card\n"
            << "                  cut or left out is listed as FILE:LINE: message\n"
            << "--export FORMAT   write nothing but the folder's cards, read as a create reads\n"
            << "                  them, for another program: anki (plain-text import, with\n"
            << "                  headers), apkg (an Anki package), mnemosyne or quizlet\n"
            << "                  (tab-separated); to FOLDER/NAME.FORMAT.txt (FOLDER/NAME.apkg),\n"
            << "                  or to FILE with --output FILE; study: a page to learn from on\n"
            << "                  a phone, offline, that schedules reviews and keeps progress,\n"
            << "                  FOLDER/NAME.study.html; study-app: the same page as an app\n"
            << "                  for any web host, which phones install and run offline,\n"
            << "                  the folder FOLDER/NAME.study/ (or the folder --output names)\n"
            << "--output FILE     a regular file or a new name (\"-\": standard output); a\n"
            << "                  folder, device, FIFO, socket, symbolic link or a name ending\n"
            << "                  in .sqa is refused before anything is read or written\n"
            << "--help            print this help and exit\n"
            << "--version         print the version and exit\n"
            << "Exit status: 0 created, 1 not found, 2 failure or wrong usage;\n"
            << "with --check: 0 nothing to report, 1 findings, 2 failure or wrong usage;\n"
            << "with --import: 0 imported, 2 refused (nothing written) or wrong usage;\n"
            << "with --export: as a create.\n"
            << "The folder, the outputs and the limits: man zandel-cli\n";
        return kExitCreated;
    }
    if (options.version) {
        std::cout << platform::VersionLine({"zandel-cli", SQA_VERSION, {}}) << '\n';
        return kExitCreated;
    }
    switch (options.mode) {
        case OperationMode::kCheck:
            return RunCheck(startDirectory, options.folder);
        case OperationMode::kImport:
            return RunImport(startDirectory, options.deckFile, options.folder);
        case OperationMode::kExport:
            return RunExport(startDirectory, options.format, options.folder, options.output);
        case OperationMode::kCreate:
        case OperationMode::kCreateWithPasswordFromStdin:
            break;
    }

    CreateRequest request{startDirectory, options.folder, {}};
    if (options.mode == OperationMode::kCreateWithPasswordFromStdin) {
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
    return Report(result.outcome, result.message, request);
}
