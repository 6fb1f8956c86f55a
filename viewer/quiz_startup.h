// Choosing, opening and loading the viewer's quiz file at start-up.
#pragma once

#include <string>
#include <vector>

// The folder of the running program (from /proc/self/exe), without a trailing '/' (but
// "/" itself); empty when it cannot be found. Tests may point it elsewhere; an empty
// folder given there goes back to the program's own.
std::string ProgramFolder();
void SetProgramFolderForTesting(std::string folder);

// The command-line arguments after the program's name (the window's start-up sets it).
void SetStartupArguments(std::vector<std::string> arguments);

// The first "*.sqa" entry of the program folder, matched without regard to case, in
// case-insensitive name order (ties by bytes). Empty when there is none.
bool FindQuizFile(std::string& quizPath);

// When SQA_CODEPAGE names a code page that this system does not know, says so in one
// line on standard error and goes on with the code page of the locale.
void FallBackFromUnknownCodePage();

// Loads the quiz of the first argument, or else of FindQuizFile, after the fall-back
// above. A file that cannot be read, anything that is not a regular file (looked at
// before it is opened, so a named pipe never blocks) and a file that is refused leave the
// drill empty and are reported on standard error. A password is looked up in the
// remembered-passwords file beside the program and in the user's own, which
// XDG_STATE_HOME or HOME place (see RememberedPasswordsFilesFor).
void LoadStartupQuiz();
