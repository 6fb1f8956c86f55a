// --help and --version of the window programs: taken only as the sole argument, answered
// on the stream given, and nothing else is mistaken for them.
#include "platform/info_request.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

namespace {

using platform::InfoRequest;

// The help text brings its own line end and is printed as it stands. The version line is put
// together from the name, a space, the version and a line end.
constexpr platform::ProgramInfo kProgram{"Mirvo", "9.8.7.6", "usage: Mirvo [QUIZ-FILE]\n"};

// Builds an argument list shaped like the one main receives: the program name first and a null
// pointer last. It stores bare pointers, so pass string literals or other text that outlives the
// result.
std::vector<const char*> Argv(std::initializer_list<const char*> arguments) {
    std::vector<const char*> argv = {"Mirvo"};
    argv.insert(argv.end(), arguments);
    argv.push_back(nullptr);
    return argv;
}

// Each word counts only when it is spelled exactly and stands alone. Anything else must stay free
// to be a file name, even "-h" or "--help=all".
TEST(InfoRequestTest, OnlyASoleHelpOrVersionIsARequest) {
    const struct {
        const char* name;
        std::vector<const char*> argv;
        InfoRequest expected;
    } cases[] = {
        {"help", Argv({"--help"}), InfoRequest::kHelp},
        {"version", Argv({"--version"}), InfoRequest::kVersion},
        {"no argument", Argv({}), InfoRequest::kNone},
        {"a quiz file", Argv({"animals.sqa"}), InfoRequest::kNone},
        {"a file called --help given by path", Argv({"./--help"}), InfoRequest::kNone},
        {"help next to a file", Argv({"--help", "animals.sqa"}), InfoRequest::kNone},
        {"a file next to version", Argv({"animals.sqa", "--version"}), InfoRequest::kNone},
        {"both words", Argv({"--help", "--version"}), InfoRequest::kNone},
        {"short form is a file name", Argv({"-h"}), InfoRequest::kNone},
        {"single dash", Argv({"-help"}), InfoRequest::kNone},
        {"case matters", Argv({"--Version"}), InfoRequest::kNone},
        {"with a value", Argv({"--help=all"}), InfoRequest::kNone},
    };
    for (const auto& row : cases) {
        // The closing null isn't counted: Argv({}) holds two entries and gives an argc of 1.
        const int argc = static_cast<int>(row.argv.size()) - 1;
        EXPECT_EQ(platform::SoleInfoRequest(argc, row.argv.data()), row.expected) << row.name;
    }
}

// The return value tells the program whether to stop. When it is false the stream must be empty,
// so that opening a file prints nothing.
TEST(InfoRequestTest, AnswersOnTheStreamOrLeavesItUntouched) {
    const struct {
        const char* name;
        std::vector<const char*> argv;
        bool answered;
        const char* out;
    } cases[] = {
        {"help prints the whole help text", Argv({"--help"}), true, "usage: Mirvo [QUIZ-FILE]\n"},
        {"version prints name and version", Argv({"--version"}), true, "Mirvo 9.8.7.6\n"},
        {"a file is left to the program", Argv({"./--version"}), false, ""},
    };
    for (const auto& row : cases) {
        // A new stream for each row keeps one answer out of the next comparison.
        std::ostringstream out;
        const int argc = static_cast<int>(row.argv.size()) - 1;
        EXPECT_EQ(platform::AnswerSoleInfoRequest(argc, row.argv.data(), kProgram, out),
                  row.answered)
            << row.name;
        EXPECT_EQ(out.str(), row.out) << row.name;
    }
}

}  // namespace
