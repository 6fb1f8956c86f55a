// Choosing, opening and loading the viewer's quiz file at start-up.
#pragma once

#include <string>
#include <vector>

#include "core/quiz_loader.h"
#include "viewer/password_gate.h"

// The folder of the running program (from /proc/self/exe), without a trailing '/' (but
// "/" itself); empty when it cannot be found.
std::string ProgramFolder();

// What the start-up works from; whoever builds the window hands it in (the program from
// its command line, tests their own folder and stand-ins).
struct QuizStartup {
    std::vector<std::string> arguments;  // the command line after the program's name
    // Where a quiz file is looked for when no argument names one, and where the
    // remembered-passwords file beside the program lies; empty: ProgramFolder().
    std::string programFolder;
    PasswordDialogs passwordDialogs;
};

// The first "*.sqa" entry of `programFolder`, matched without regard to case, in
// case-insensitive name order (ties by bytes). false when there is none, or when the
// folder is empty (never the current directory in its place).
bool FindQuizFile(const std::string& programFolder, std::string& quizPath);

// When SQA_CODEPAGE names a code page that this system does not know, says so in one
// line on standard error and goes on with the code page of the locale.
void FallBackFromUnknownCodePage();

// Loads into `quiz` the quiz of the first argument, or else of FindQuizFile, after the
// fall-back above. A file that cannot be read, anything that is not a regular file (looked
// at before it is opened, so a named pipe never blocks), a link found in the program folder
// that leads out of it (a link given as the argument is followed) and a file that is
// refused leave the drill empty and are reported on standard error. A password is looked up in the
// remembered-passwords file beside the program and in the user's own, which
// XDG_STATE_HOME or HOME place (see RememberedPasswordsFilesFor).
void LoadStartupQuiz(const QuizStartup& startup, QuizReader& quiz);
