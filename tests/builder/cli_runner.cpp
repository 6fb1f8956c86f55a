/*
 * Starts the program at ZANDEL_CLI_PATH in a child process and gives back its exit status and both
 * output streams. The streams pass through files in a scratch folder instead of pipes, so neither
 * side can block on a full pipe. The child applies the surroundings between fork and exec, which
 * leaves the test's own process untouched, and the parent waits for its end before reading the
 * files.
 */
#include "tests/builder/cli_runner.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>

#include "tests/builder/builder_test_support.h"
#include "tests/support/ordinary_user.h"

CliRun RunCli(const std::vector<std::string>& arguments, const std::string& input,
              const CliSurroundings& surroundings) {
    ScratchFolder streams;
    const std::string inPath = streams / "in", outPath = streams / "out", errPath = streams / "err";
    WriteBytes(inPath, input);
    std::vector<char*> argv = {const_cast<char*>(ZANDEL_CLI_PATH)};
    // The pointers borrow from the caller's strings, which outlive the call.
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    const pid_t child = fork();
    if (child == 0) {
        // Opened before the working directory and the user change, so that neither affects these
        // paths or the right to open them.
        dup2(open(inPath.c_str(), O_RDONLY), 0);
        dup2(open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 1);
        dup2(open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 2);
        if (!surroundings.workingDirectory.empty() &&
            chdir(surroundings.workingDirectory.c_str()) != 0)
            _exit(126);
        if (surroundings.codePage != nullptr)
            setenv("SQA_CODEPAGE", surroundings.codePage, 1);
        for (const auto& [name, value] : surroundings.environment)
            setenv(name.c_str(), value.c_str(), 1);
        if (surroundings.fileSizeLimit != RLIM_INFINITY) {
            // The write past the limit then fails with EFBIG instead of ending the program.
            signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{surroundings.fileSizeLimit, surroundings.fileSizeLimit};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        if (surroundings.asOrdinaryUser) {
            // Opened while still root: the build may lie in a folder that only root can
            // reach (/root), which the ordinary user could not start it from by its path.
            const int program = open(argv[0], O_RDONLY | O_CLOEXEC);
            if (program < 0 || !BecomeAnOrdinaryUser())
                _exit(125);
            fexecve(program, argv.data(), environ);
            _exit(127);
        }
        // Returns only on failure. 127, like 125 and 126 above, is outside the statuses 0 to 2
        // that the tests expect.
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    CliRun run;
    // A program ended by a signal has no exit status and gives -1.
    run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = ReadBytes(outPath);
    run.err = ReadBytes(errPath);
    return run;
}
