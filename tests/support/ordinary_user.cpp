/*
 * Runs a piece of test work without root's rights and brings its text back through a pipe. The
 * child drops root, works, writes and exits; the parent reads to the end and then collects the
 * exit status.
 */
#include "tests/support/ordinary_user.h"

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr uid_t kNobody = 65534;

}  // namespace

bool BecomeAnOrdinaryUser() {
    if (::geteuid() != 0)
        return true;
    // The order matters: setuid comes last because it gives up the right to change groups.
    return ::setgroups(0, nullptr) == 0 && ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0 &&
           ::geteuid() != 0;
}

std::string AsAnOrdinaryUser(const std::function<std::string()>& work) {
    if (::geteuid() != 0)
        return work();
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0)
        return "(no pipe to the child)";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeEnds[0]);
        const std::string report =
            BecomeAnOrdinaryUser() ? work() : "(the child could not drop root)";
        const bool written = ::write(pipeEnds[1], report.data(), report.size()) ==
                             static_cast<ssize_t>(report.size());
        ::_exit(written ? 0 : 1);
    }
    ::close(pipeEnds[1]);
    std::string report;
    char buffer[4096];
    // Reads before waiting, since a report larger than the pipe would block the child while the
    // parent waited for it.
    for (ssize_t got; (got = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        report.append(buffer, static_cast<std::size_t>(got));
    ::close(pipeEnds[0]);
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0)
        return "(the child gave no result: " + report + ")";
    return report;
}
