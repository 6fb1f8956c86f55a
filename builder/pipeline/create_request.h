// What one run of the pipeline is asked to do, as the window or the command line took it.
#pragma once

#include <string>

// What one create is asked to do.
struct CreateRequest {
    // The directory the program started in, taken once: a relative folder text is read
    // from it on every create of the run.
    std::string startDirectory;
    std::string folderText;    // UTF-8, as typed or given
    std::string passwordLine;  // legacy code page; empty while the password option is off
    // A check: the plan finds every refusal of a create, but makes nothing that only the
    // outputs hold (the book's identifier, a hash of every card).
    bool dryRun = false;
};

// The directory the program runs in, to be taken once at its start and handed to every
// create and check of the run.
std::string CurrentDirectory();
