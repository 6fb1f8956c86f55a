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

// Loads the quiz of the first argument, or else of FindQuizFile. A file that cannot be
// read or is refused leaves the drill empty and is reported on standard error.
void LoadStartupQuiz();
