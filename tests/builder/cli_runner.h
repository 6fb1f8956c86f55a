// Runs the zandel-cli program itself: exit status, standard output and standard error.
#pragma once

#include <sys/resource.h>

#include <string>
#include <utility>
#include <vector>

struct CliRun {
    int exitStatus = -1;
    std::string out;
    std::string err;
};

// What the child process starts with besides its arguments and standard input.
struct CliSurroundings {
    std::string workingDirectory;          // empty: the test's own
    const char* codePage = nullptr;        // SQA_CODEPAGE; null: as the test has it
    rlim_t fileSizeLimit = RLIM_INFINITY;  // a write beyond it fails as on a full disk
    std::vector<std::pair<std::string, std::string>> environment;  // set besides the test's
    // Run as the unprivileged user "nobody" when the test runs as root, for whom permission
    // bits stop nothing: the folders it must reach have to let others in.
    bool asOrdinaryUser = false;
};

CliRun RunCli(const std::vector<std::string>& arguments, const std::string& input,
              const CliSurroundings& surroundings = {});
