#include "viewer/remembered_passwords.h"

#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/card_store.h"
#include "core/quiz_loader.h"
#include "platform/careful_file.h"
#include "platform/user_state_folder.h"
#include "tests/viewer/gate_fixture.h"

namespace {

namespace fs = std::filesystem;

const std::string kData = SQA_VIEWER_TEST_DATA;
const std::string kHeader(5, '\0');
// The password line of protected.sqa is "secret".
const std::string kSecretDigest = Sha256Hex("secret");

// The values of the two variables are passed as arguments, so these cases leave the real
// environment alone; nullptr stands for a variable that is not set.
TEST(UserStateFolder, FollowsTheBaseDirectoryRules) {
    const struct {
        const char* name;
        const char* xdgStateHome;
        const char* home;
        std::string folder;
    } cases[] = {
        {"XDG_STATE_HOME first", "/state", "/home/u", "/state"},
        {"its trailing slashes dropped", "/state//", "/home/u", "/state"},
        {"else below HOME", nullptr, "/home/u", "/home/u/.local/state"},
        {"HOME with a trailing slash", nullptr, "/home/u/", "/home/u/.local/state"},
        {"HOME the root", nullptr, "/", "/.local/state"},
        {"an empty XDG_STATE_HOME is unset", "", "/home/u", "/home/u/.local/state"},
        {"a relative XDG_STATE_HOME is unset", "state", "/home/u", "/home/u/.local/state"},
        {"neither set", nullptr, nullptr, ""},
        {"an empty HOME", nullptr, "", ""},
        {"a relative HOME", nullptr, "home/u", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(platform::UserStateFolder(c.xdgStateHome, c.home), c.folder);
    }
}

TEST(RememberedPasswordsFilesFor, TheUsersFileIsInItsOwnFolder) {
    const RememberedPasswordsFiles files = RememberedPasswordsFilesFor("/opt/kit", "/s");
    EXPECT_EQ(files.besideProgram, "/opt/kit/Mirvops");
    EXPECT_EQ(files.perUser, "/s/mirvo/Mirvops");
    // An empty folder must give an empty path. Simply joining the names would give one at the root
    // or in the current directory.
    const RememberedPasswordsFiles nowhere = RememberedPasswordsFilesFor("", "");
    EXPECT_EQ(nowhere.besideProgram, "");
    EXPECT_EQ(nowhere.perUser, "");
}

// Data written to /dev/null vanishes without an error, so the outcome and the reason are what can
// show that the device was turned down.
TEST(AppendToRegularFile, NeverOpensADevice) {
    std::string reason;
    EXPECT_EQ(platform::AppendToRegularFile("/dev/null", "", "x", reason),
              platform::AppendOutcome::kRefused);
    EXPECT_EQ(reason, "not a regular file");
}

// Whether `call` opened the entry at `path` (for `events`: IN_CLOSE_WRITE for an open for
// writing, IN_OPEN for any), as inotify tells. Other programs open /dev/null too: an open
// counts as the call's only when each of several tries saw one.
bool EveryTryOpens(const char* path, std::uint32_t events, const std::function<void()>& call) {
    constexpr int kTries = 10;
    for (int i = 0; i < kTries; ++i) {
        const int watcher = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (watcher < 0 || ::inotify_add_watch(watcher, path, events) < 0) {
            ADD_FAILURE() << "cannot watch " << path;
            return true;
        }
        call();
        alignas(inotify_event) char seen[4096];
        const bool opened = ::read(watcher, seen, sizeof seen) > 0;
        ::close(watcher);
        if (!opened) {
            return false;
        }
    }
    return true;
}

// A device gives the same refusal whether it was opened and then looked at, or looked at
// only; it must not be opened at all (a device may do something on an open).
TEST(CarefulFile, ADeviceIsRefusedWithoutAnOpen) {
    const struct {
        const char* name;
        std::uint32_t events;
        std::function<bool(std::string&)> refused;  // the call, true when refused
    } rows[] = {
        {"append", IN_CLOSE_WRITE,
         [](std::string& reason) {
             return platform::AppendToRegularFile("/dev/null", "", "x", reason) ==
                    platform::AppendOutcome::kRefused;
         }},
        {"read", IN_OPEN,
         [](std::string& reason) {
             return platform::OpenRegularFileForReading("/dev/null", reason) == nullptr;
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::string reason;
        bool refused = true;
        const bool opened = EveryTryOpens("/dev/null", row.events, [&] {
            reason.clear();
            refused = refused && row.refused(reason);
        });
        EXPECT_FALSE(opened) << "the device was opened";
        EXPECT_TRUE(refused);
        EXPECT_EQ(reason, "not a regular file");
    }
}

// How a call made in a child process came out; `waited` when it was still waiting after
// seconds (on a named pipe without the other end) and the alarm ended the child.
struct ChildOutcome {
    bool waited = false;
    bool refused = false;
    std::string reason;
};

ChildOutcome RunInAChildThatMustNotWait(const std::function<bool(std::string&)>& call) {
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) {
        return {false, false, "no pipe"};
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeEnds[0]);
        ::alarm(5);
        std::string reason;
        const bool refused = call(reason);
        const bool written = ::write(pipeEnds[1], reason.data(), reason.size()) ==
                             static_cast<ssize_t>(reason.size());
        ::_exit(written && refused ? 0 : 1);
    }
    ::close(pipeEnds[1]);
    ChildOutcome outcome;
    char buffer[512];
    for (ssize_t got; (got = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;) {
        outcome.reason.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(pipeEnds[0]);
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child) {
        return {false, false, "no child"};
    }
    outcome.waited = WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM;
    outcome.refused = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return outcome;
}

// The entry is a regular file when it is looked at, and something else when it is opened:
// the open itself must refuse to follow a link for writing, and must not wait on a pipe.
TEST(CarefulFile, AnEntrySwappedBetweenTheLookAndTheOpenIsRefused) {
    using Swap = std::function<void(const std::string& entry, const std::string& elsewhere)>;
    const Swap toALinkToAFile = [](const std::string& entry, const std::string& elsewhere) {
        fs::remove(entry);
        fs::create_symlink(elsewhere + "/target", entry);
    };
    const Swap toAPipe = [](const std::string& entry, const std::string&) {
        fs::remove(entry);
        ::mkfifo(entry.c_str(), 0600);
    };
    const Swap toALinkToAPipe = [](const std::string& entry, const std::string& elsewhere) {
        ::mkfifo((elsewhere + "/pipe").c_str(), 0600);
        fs::remove(entry);
        fs::create_symlink(elsewhere + "/pipe", entry);
    };
    const struct {
        const char* name;
        bool append;  // else a read
        Swap swap;
        const char* reason;  // part of it
    } rows[] = {
        {"append, a link to a file", true, toALinkToAFile, "a symbolic link"},
        {"append, a named pipe", true, toAPipe, ""},
        {"read, a named pipe", false, toAPipe, "a named pipe"},
        {"read, a link to a named pipe", false, toALinkToAPipe, "a named pipe"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const ScratchFolder folder;
        const std::string entry = folder / "Mirvops";
        const std::string elsewhere = folder / "elsewhere";
        MakeFolders(elsewhere);
        WriteBytes(entry, kHeader);
        WriteBytes(elsewhere + "/target", "kept");
        const platform::BetweenLookAndOpen swap = [&] { row.swap(entry, elsewhere); };
        const ChildOutcome outcome = RunInAChildThatMustNotWait([&](std::string& reason) {
            if (row.append) {
                return platform::AppendToRegularFile(entry, kHeader, "digest\n", reason, swap) ==
                       platform::AppendOutcome::kRefused;
            }
            return platform::OpenRegularFileForReading(entry, reason, nullptr, swap) == nullptr;
        });
        EXPECT_FALSE(outcome.waited) << "the open waited for the pipe's other end";
        EXPECT_TRUE(outcome.refused) << outcome.reason;
        EXPECT_NE(outcome.reason.find(row.reason), std::string::npos) << outcome.reason;
        EXPECT_EQ(ReadBytes(elsewhere + "/target"), "kept") << "written through a link";
    }
}

// The places a row sets up, all below the test's own folders. HOME, the state folder, the
// program's folder and a folder for link targets are there; the user's folder is not.
struct Places {
    std::string home;           // HOME, when the row sets it
    std::string stateHome;      // XDG_STATE_HOME, when the row sets it
    std::string perUser;        // where the user's file is looked for
    std::string besideProgram;  // the file beside the program
    std::string elsewhere;      // a folder for link targets
};

// Which of the two variables that place the user's file a row sets.
enum class Variables { kBoth, kHomeOnly, kNeither };
// Which of two starts ask for the password (the right one is typed each time).
enum class Asks { kFirstOnly, kNever, kBoth };

// One row of the table. The loop calls setUp before the first start and check after the second,
// both with the same places.
struct Row {
    const char* name;
    std::function<void(const Places&)> setUp;  // makes what the row is about
    Variables variables;
    const char* firstError;  // part of the one line the first start says; "" for nothing
    Asks asks;
    std::function<void(const Places&)> check;  // beyond what every row checks
};

// Fills setUp or check where a row needs none, since calling an empty std::function would throw.
void Nothing(const Places&) {}

// The loop leaves the user's folder out because some rows need the start-up to create it; rows
// that put something at or in place of the user's file arrange its parent themselves.
void MakeUsersFolder(const Places& p) {
    MakeFolders(fs::path(p.perUser).parent_path());
}

// Compares the nine permission bits with the given mode exactly, so a row can also pass a mode
// such as 0640. A failed ASSERT_EQ leaves just this helper, and the calling check goes on.
void ExpectOwnerOnly(const std::string& path, unsigned mode) {
    struct stat status {};
    ASSERT_EQ(::stat(path.c_str(), &status), 0) << path;
    EXPECT_EQ(status.st_mode & 0777, mode) << path;
}

void MakeFifo(const std::string& path) {
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0) << path;
}

class RememberedPasswordsTable : public GateFixture {
  protected:
    // One start of the viewer on the protected quiz: whether it asked, and what it said on
    // standard error. The right password is typed when asked.
    std::pair<bool, std::string> Start() {
        const int before = prompts;
        typed = u"secret";
        ClearCardStore(quiz->cards);
        startup.arguments = {kData + "/protected.sqa"};
        ::testing::internal::CaptureStderr();
        ::alarm(20);  // should a start wait after all, the test ends rather than hangs
        LoadStartupQuiz(startup, *quiz);
        ::alarm(0);
        std::string errors = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(quiz->cards.count, 2) << "the cards load whatever became of the file";
        return {prompts > before, errors};
    }
};

// Judges the path itself without following a link, so a link, a pipe, a folder or a missing file
// gives nullopt. Reading a pipe here would wait for a writer.
std::optional<std::string> BytesIfRegular(const std::string& path) {
    std::error_code error;
    if (!fs::is_regular_file(fs::symlink_status(path, error))) {
        return std::nullopt;
    }
    return ReadBytes(path);
}

TEST_F(RememberedPasswordsTable, EveryKindOfFileStartsWithoutWaiting) {
    const std::string other = kHeader + Sha256Hex("other") + "\n";
    const bool root = ::geteuid() == 0;
    const Row rows[] = {
        // The user's file.
        {"absent, and its folder too", Nothing, Variables::kBoth, "", Asks::kFirstOnly,
         [](const Places& p) {
             ExpectOwnerOnly(p.perUser, 0600);
             ExpectOwnerOnly(fs::path(p.perUser).parent_path(), 0700);
             EXPECT_EQ(ReadBytes(p.perUser), kHeader + kSecretDigest + "\n");
         }},
        {"present without the digest, mode left as it is",
         [&](const Places& p) {
             MakeUsersFolder(p);
             WriteBytes(p.perUser, other);
             ::chmod(p.perUser.c_str(), 0640);
         },
         Variables::kBoth, "", Asks::kFirstOnly,
         [&](const Places& p) {
             ExpectOwnerOnly(p.perUser, 0640);
             EXPECT_EQ(ReadBytes(p.perUser), other + kSecretDigest + "\n");
         }},
        {"present with the digest",
         [](const Places& p) {
             MakeUsersFolder(p);
             WriteBytes(p.perUser, kHeader + kSecretDigest + "\n");
         },
         Variables::kBoth, "", Asks::kNever, Nothing},
        {"a named pipe",
         [](const Places& p) {
             MakeUsersFolder(p);
             MakeFifo(p.perUser);
         },
         Variables::kBoth, "mirvo/Mirvops\" not used: a named pipe", Asks::kBoth,
         [](const Places& p) { EXPECT_TRUE(fs::is_fifo(p.perUser)); }},
        {"a link to a file",
         [&](const Places& p) {
             MakeUsersFolder(p);
             WriteBytes(p.elsewhere + "/target", other);
             fs::create_symlink(p.elsewhere + "/target", p.perUser);
         },
         Variables::kBoth, "mirvo/Mirvops\" not used: a symbolic link", Asks::kBoth,
         [&](const Places& p) {
             EXPECT_TRUE(fs::is_symlink(p.perUser));
             EXPECT_EQ(ReadBytes(p.elsewhere + "/target"), other) << "written through a link";
         }},
        {"a dangling link",
         [](const Places& p) {
             MakeUsersFolder(p);
             fs::create_symlink(p.elsewhere + "/target", p.perUser);
         },
         Variables::kBoth, "mirvo/Mirvops\" not used: a symbolic link", Asks::kBoth,
         [](const Places& p) {
             EXPECT_FALSE(PathExists(p.elsewhere + "/target")) << "created through a link";
         }},
        // What a link leads to is not read either, even a file that holds the digest.
        {"a link to a file with the digest",
         [&](const Places& p) {
             MakeUsersFolder(p);
             WriteBytes(p.elsewhere + "/target", kHeader + kSecretDigest + "\n");
             fs::create_symlink(p.elsewhere + "/target", p.perUser);
         },
         Variables::kBoth, "mirvo/Mirvops\" not used: a symbolic link", Asks::kBoth,
         [&](const Places& p) {
             EXPECT_TRUE(fs::is_symlink(p.perUser));
             EXPECT_EQ(ReadBytes(p.elsewhere + "/target"), kHeader + kSecretDigest + "\n");
         }},
        {"a folder", [](const Places& p) { MakeFolders(p.perUser); }, Variables::kBoth,
         "mirvo/Mirvops\" not used: Is a directory", Asks::kBoth,
         [](const Places& p) { EXPECT_TRUE(fs::is_empty(p.perUser)); }},
        // Tests run as root, for whom a mode of 0400 does not stop a write; a regular file
        // where the state folder must be stops it for everyone.
        {"unwritable: a file where its folder must be",
         [](const Places& p) { WriteBytes(fs::path(p.perUser).parent_path(), "x"); },
         Variables::kBoth, "mirvo/Mirvops\" not used: Not a directory", Asks::kBoth,
         [](const Places& p) { EXPECT_EQ(ReadBytes(fs::path(p.perUser).parent_path()), "x"); }},
        {"read-only, never made writable",
         [&](const Places& p) {
             MakeUsersFolder(p);
             WriteBytes(p.perUser, other);
             ::chmod(p.perUser.c_str(), 0400);
         },
         Variables::kBoth, root ? "" : "mirvo/Mirvops\": Permission denied",
         root ? Asks::kFirstOnly : Asks::kBoth,
         [](const Places& p) { ExpectOwnerOnly(p.perUser, 0400); }},
        {"below HOME when XDG_STATE_HOME is unset", Nothing, Variables::kHomeOnly, "",
         Asks::kFirstOnly,
         [](const Places& p) {
             EXPECT_EQ(ReadBytes(p.home + "/.local/state/mirvo/Mirvops"),
                       kHeader + kSecretDigest + "\n");
             for (const char* made : {"/.local", "/.local/state", "/.local/state/mirvo"}) {
                 ExpectOwnerOnly(p.home + made, 0700);
             }
         }},
        {"neither HOME nor XDG_STATE_HOME", Nothing, Variables::kNeither,
         "not remembered: neither XDG_STATE_HOME nor HOME", Asks::kBoth,
         [](const Places& p) { EXPECT_EQ(FilesBelow(p.home), std::vector<std::string>{}); }},

        // The file beside the program.
        {"beside the program, with the digest",
         [](const Places& p) { WriteBytes(p.besideProgram, kHeader + kSecretDigest + "\n"); },
         Variables::kNeither, "", Asks::kNever, Nothing},
        {"beside the program, without the digest",
         [&](const Places& p) { WriteBytes(p.besideProgram, other); }, Variables::kBoth, "",
         Asks::kFirstOnly,
         [](const Places& p) { EXPECT_EQ(ReadBytes(p.perUser), kHeader + kSecretDigest + "\n"); }},
        {"beside the program, a named pipe", [](const Places& p) { MakeFifo(p.besideProgram); },
         Variables::kBoth, "program/Mirvops\" not used: a named pipe", Asks::kFirstOnly, Nothing},
        {"beside the program, a link to a file with the digest",
         [&](const Places& p) {
             WriteBytes(p.elsewhere + "/target", kHeader + kSecretDigest + "\n");
             fs::create_symlink(p.elsewhere + "/target", p.besideProgram);
         },
         Variables::kBoth, "program/Mirvops\" not used: a symbolic link", Asks::kFirstOnly,
         Nothing},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const ScratchFolder folder;
        Places places;
        places.home = folder / "home";
        places.stateHome = folder / "state";
        places.perUser = row.variables == Variables::kBoth
                             ? places.stateHome + "/mirvo/Mirvops"
                             : places.home + "/.local/state/mirvo/Mirvops";
        places.besideProgram = folder / "program/Mirvops";
        places.elsewhere = folder / "elsewhere";
        for (const std::string& made : {places.home, places.stateHome, places.elsewhere,
                                        fs::path(places.besideProgram).parent_path().string()}) {
            MakeFolders(made);
        }
        row.setUp(places);
        const std::optional<std::string> besideBefore = BytesIfRegular(places.besideProgram);

        startup.programFolder = fs::path(places.besideProgram).parent_path();
        const ScopedEnvironment home("HOME", row.variables != Variables::kNeither
                                                 ? std::optional(places.home)
                                                 : std::nullopt);
        const ScopedEnvironment stateHome("XDG_STATE_HOME", row.variables == Variables::kBoth
                                                                ? std::optional(places.stateHome)
                                                                : std::nullopt);

        const auto [firstAsked, firstErrors] = Start();
        EXPECT_EQ(firstAsked, row.asks != Asks::kNever);
        if (*row.firstError == '\0') {
            EXPECT_EQ(firstErrors, "");
        } else {
            EXPECT_NE(firstErrors.find(row.firstError), std::string::npos) << firstErrors;
            EXPECT_EQ(firstErrors.find('\n'), firstErrors.size() - 1)
                << "one line: " << firstErrors;
        }
        const auto [secondAsked, secondErrors] = Start();
        EXPECT_EQ(secondAsked, row.asks == Asks::kBoth) << secondErrors;

        EXPECT_EQ(BytesIfRegular(places.besideProgram), besideBefore)
            << "nothing is written beside the program";
        row.check(places);
    }
}

}  // namespace
