// --help and --version, answered on standard output before a program opens any window, so
// that they work without a display.
#pragma once

#include <ostream>
#include <string>
#include <string_view>

namespace platform {

enum class InfoRequest { kNone, kHelp, kVersion };

struct ProgramInfo {
    std::string_view name;
    std::string_view version;
    std::string_view help;  // the whole help text, ending with a line feed
};

// The request when "--help" or "--version" is the program's only argument. With any other
// argument next to it the word is a file or folder name like any other, and a file called
// "--help" can always be given as "./--help".
InfoRequest SoleInfoRequest(int argc, const char* const* argv);

// "<name> <version>", without a line end.
std::string VersionLine(const ProgramInfo& program);

// Writes the answer to a sole --help or --version to `out`; false when there was none to give.
bool AnswerSoleInfoRequest(int argc, const char* const* argv, const ProgramInfo& program,
                           std::ostream& out);

}  // namespace platform
