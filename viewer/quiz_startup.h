// Choosing, opening and loading the viewer's quiz file at start-up.
#pragma once

#include <string>
#include <vector>

#include "core/card_store.h"
#include "core/quiz_limits.h"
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

// What the viewer keeps of its quiz: the cards and the title (UTF-8). Made without
// writing to the tables, so that only the pages the cards fill are ever taken from the
// system; the file's bytes are held only while they load.
struct LoadedQuiz {
    LoadedQuiz() {
        cards.count = 0;
        title[0] = '\0';
    }
    CardStore cards;
    char title[kTextBytes];
};

// What a load opened, or why it opened nothing.
struct QuizOpening {
    enum class Kind {
        kLoaded,           // the quiz loaded (its cards, or none when it holds none)
        kPasswordRefused,  // the gate said no and said so: the title is set, no card loaded
        kNothingToOpen,    // no argument, and no quiz file in the program folder
        kNotLoaded,        // the file could not be opened or loaded: `reason` says why
    };
    Kind kind = Kind::kNothingToOpen;
    std::string path;    // the quiz file tried; for kNothingToOpen the folder searched
    std::string reason;  // kNotLoaded: why, in the words of standard error
    bool opened() const { return kind == Kind::kLoaded || kind == Kind::kPasswordRefused; }
};

// `quiz file "PATH" not loaded: REASON`, the path shown without control characters: the
// one sentence standard error and the window give a quiz that was not loaded.
std::string NotLoadedSentence(const QuizOpening& opening);

// Loads into `quiz` the quiz of the first argument, or else of FindQuizFile, after the
// fall-back above. A file that cannot be read, anything that is not a regular file (looked
// at before it is opened, so a named pipe never blocks), a ZIP archive (an e-book given by
// mistake), a link found in the program folder that leads out of it (a link given as the
// argument is followed) and a file that is refused leave the drill empty and are reported
// on standard error. A password is looked up in the remembered-passwords file beside the
// program and in the user's own, which XDG_STATE_HOME or HOME place (see
// RememberedPasswordsFilesFor).
QuizOpening LoadStartupQuiz(const QuizStartup& startup, LoadedQuiz& quiz);

// Loads the quiz file at `path`, one the user chose or dropped, as the start-up loads a
// file given as the argument.
QuizOpening LoadChosenQuiz(const QuizStartup& startup, const std::string& path, LoadedQuiz& quiz);
