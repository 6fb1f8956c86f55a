/*
 * Recognises a lone --help or --version and writes the answer to a stream, returning whether there
 * was one.
 */
#include "platform/info_request.h"

namespace platform {

InfoRequest SoleInfoRequest(int argc, const char* const* argv) {
    // argc counts the program name too, so 2 means one argument; the null check must precede
    // building the string_view.
    if (argc != 2 || argv[1] == nullptr) {
        return InfoRequest::kNone;
    }
    const std::string_view argument = argv[1];
    if (argument == "--help") {
        return InfoRequest::kHelp;
    }
    if (argument == "--version") {
        return InfoRequest::kVersion;
    }
    return InfoRequest::kNone;
}

std::string VersionLine(const ProgramInfo& program) {
    std::string line(program.name);
    line += ' ';
    line += program.version;
    return line;
}

bool AnswerSoleInfoRequest(int argc, const char* const* argv, const ProgramInfo& program,
                           std::ostream& out) {
    switch (SoleInfoRequest(argc, argv)) {
        case InfoRequest::kHelp:
            out << program.help;
            break;
        case InfoRequest::kVersion:
            // The version line carries no line end of its own, unlike the help text.
            out << VersionLine(program) << '\n';
            break;
        case InfoRequest::kNone:
            return false;
    }
    out.flush();
    return true;
}

}  // namespace platform
