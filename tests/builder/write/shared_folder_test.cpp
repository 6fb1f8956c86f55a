// The write stage in a quiz folder that other users share: a group-writable folder, a
// sticky one, one that others may only read. A second user (the user nobody, in a child
// process that drops root) plants, swaps and locks; nothing of theirs comes into the
// user's outputs, and nothing of theirs holds the user's creates.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "builder/write/create_lock.h"
#include "builder/write/output_set.h"
#include "builder/write/output_writer.h"
#include "platform/file_descriptor.h"
#include "tests/builder/builder_test_support.h"
#include "tests/builder/write/output_sets.h"
#include "tests/support/ordinary_user.h"

using platform::FileDescriptor;

namespace fs = std::filesystem;

namespace {

constexpr uid_t kNobody = 65534;

struct stat StatusOf(const std::string& path) {
    struct stat status {};
    EXPECT_EQ(lstat(path.c_str(), &status), 0) << path;
    return status;
}

// The umask of a test, put back when it ends.
class Umask {
  public:
    explicit Umask(mode_t mask) : earlier_(umask(mask)) {}
    ~Umask() { umask(earlier_); }
    Umask(const Umask&) = delete;
    Umask& operator=(const Umask&) = delete;

  private:
    mode_t earlier_;
};

// A child process that runs `work` as the user nobody; its exit status is 0 when `work`
// returned true.
pid_t AsNobodyInTheBackground(const std::function<bool()>& work) {
    const pid_t child = fork();
    if (child == 0)
        _exit(BecomeAnOrdinaryUser() && work() ? 0 : 1);
    return child;
}

bool EndedWell(pid_t child) {
    int status = 0;
    return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Shared between the test and the other user's child, in memory that both map.
struct Rounds {
    std::atomic<int> go{0};        // the round the other user swaps in; -1: stop; -2: end
    std::atomic<int> swapping{0};  // the round the other user has started swapping in
    std::atomic<int> stopped{0};   // the round the other user has stopped swapping in
    std::atomic<long> exchanges{0};
};

class SharedFolderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (geteuid() != 0)
            GTEST_SKIP() << "a second user needs root to become";
        // The scratch folder lets the other user in; the quiz folder is the user's.
        ASSERT_EQ(chmod(scratch.path().c_str(), 0755), 0);
        quiz = scratch / "quiz";
        MakeFolders(quiz);
    }

    ScratchFolder scratch;
    std::string quiz;
};

// A group member swaps a page of the earlier tree for a file of their own, over and over,
// while the user creates again and again: no create takes the other user's file as its
// page, and none gives a page a mode wider than the user's umask.
TEST_F(SharedFolderTest, NoSecondNameEverGoesToAnotherUsersFileSwappedIntoTheEarlierTree) {
    constexpr int kCreates = 200;
    const Umask shared(002);
    ASSERT_EQ(chown(quiz.c_str(), 0, kNobody), 0);
    ASSERT_EQ(chmod(quiz.c_str(), 02775), 0);
    const OutputSet outputs = SetOf(5, "one");
    ASSERT_TRUE(WriteOutputs(quiz, outputs).made());
    ASSERT_EQ(StatusOf(quiz + "/epub/OEBPS").st_mode & 07777, 02775u);

    void* memory =
        mmap(nullptr, sizeof(Rounds), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(memory, MAP_FAILED);
    Rounds& rounds = *new (memory) Rounds;
    const std::string theirs = quiz + "/theirs";
    const pid_t other = AsNobodyInTheBackground([&] {
        if (mkdir(theirs.c_str(), 0777) != 0)
            return false;
        for (int round = 1;; ++round) {
            while (rounds.go.load() != round) {
                if (rounds.go.load() == -2)
                    return true;
                std::this_thread::yield();
            }
            // A file of their own, readable and writable by all, where the swaps come from.
            const std::string page = theirs + "/page";
            struct stat status {};
            if (lstat(page.c_str(), &status) != 0 || status.st_uid != kNobody) {
                unlink(page.c_str());
                const FileDescriptor made(open(page.c_str(), O_WRONLY | O_CREAT, 0666));
                fchmod(made.get(), 0666);
                (void)!write(made.get(), "theirs", 6);
            }
            // The tree of this round, as it stands before the create: only it is swapped in.
            const FileDescriptor earlier(
                open((quiz + "/epub/OEBPS").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
            const FileDescriptor own(open(theirs.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
            rounds.swapping.store(round);
            while (rounds.go.load() == round) {
                if (renameat2(earlier.get(), "set_0003.html", own.get(), "page", RENAME_EXCHANGE) ==
                    0)
                    rounds.exchanges.fetch_add(1);
            }
            rounds.stopped.store(round);
        }
    });

    int foreign = 0, tooWide = 0;
    for (int round = 1; round <= kCreates; ++round) {
        rounds.go.store(round);
        while (rounds.swapping.load() != round)
            std::this_thread::yield();
        const Result<> status = WriteOutputs(quiz, outputs);
        rounds.go.store(-1);
        while (rounds.stopped.load() != round)
            std::this_thread::yield();
        ASSERT_TRUE(status.made()) << status.reason();
        for (const auto& entry : fs::recursive_directory_iterator(quiz + "/epub")) {
            const struct stat page = StatusOf(entry.path());
            foreign += page.st_uid != 0 ? 1 : 0;
            tooWide += (page.st_mode & 0777 & ~0775) != 0 ? 1 : 0;
        }
        EXPECT_EQ(ReadBytes(quiz + "/epub/OEBPS/set_0003.html"), "card page 3 one");
    }
    rounds.go.store(-2);
    EXPECT_TRUE(EndedWell(other));
    EXPECT_GT(rounds.exchanges.load(), kCreates);
    EXPECT_EQ(foreign, 0) << "files of the other user's in the user's new trees";
    EXPECT_EQ(tooWide, 0);
    munmap(memory, sizeof(Rounds));
}

// A tree planted by another user in a sticky folder, under the name of a killed create's
// earlier tree: the user's create refuses it by its owner and leaves it where it is, and
// the folder gets no tree of the other user's.
TEST_F(SharedFolderTest, AnotherUsersTreeUnderAnEarlierTreesNameIsRefusedByItsOwner) {
    ASSERT_EQ(chmod(quiz.c_str(), 01777), 0);
    const std::string planted = quiz + "/.zandel-earlier-999999-0.tree";
    ASSERT_TRUE(EndedWell(AsNobodyInTheBackground([&] {
        umask(0);
        return mkdir(planted.c_str(), 0777) == 0 &&
               mkdir((planted + "/OEBPS").c_str(), 0777) == 0 &&
               close(open((planted + "/planted.txt").c_str(), O_WRONLY | O_CREAT, 0666)) == 0;
    })));

    const Result<> status = WriteOutputs(quiz, SetOf(2, "one"));
    EXPECT_FALSE(status.made());
    EXPECT_EQ(status.reason(),
              "\"" + planted +
                  "\" is a folder of another user (nobody) under the name of a create's unfinished "
                  "work: the builder takes in nothing of another user's and leaves it alone. Have "
                  "it removed.");
    EXPECT_FALSE(fs::exists(quiz + "/epub"));
    EXPECT_EQ(FilesBelow(quiz),
              std::vector<std::string>{".zandel-earlier-999999-0.tree/planted.txt"});
    EXPECT_EQ(StatusOf(planted).st_uid, kNobody);
}

// The user's own earlier tree of folders and pages open to everyone (made under another
// umask, or recovered from a killed create): the new tree takes no permission beyond what
// the user's umask gives a new folder or file, and keeps what lies within it.
TEST_F(SharedFolderTest, NoModeWiderThanTheUmaskComesFromAnEarlierTree) {
    {
        const Umask open(0);
        ASSERT_TRUE(WriteOutputs(quiz, SetOf(2, "one")).made());
    }
    WriteBytes(quiz + "/epub/notes.txt", "my notes");
    ASSERT_EQ(chmod((quiz + "/epub/notes.txt").c_str(), 0666), 0);
    ASSERT_EQ(chmod((quiz + "/epub/OEBPS/set_0002.html").c_str(), 0640), 0);
    ASSERT_EQ(StatusOf(quiz + "/epub/OEBPS").st_mode & 07777, 0777u);
    const Umask usual(022);
    ASSERT_TRUE(WriteOutputs(quiz, SetOf(2, "one")).made());
    const struct {
        const char* path;
        mode_t mode;
    } rows[] = {
        {"epub", 0755},
        {"epub/OEBPS", 0755},
        {"epub/META-INF", 0755},
        {"epub/OEBPS/set_0001.html", 0644},
        {"epub/OEBPS/set_0002.html", 0640},
        {"epub/mimetype", 0644},
    };
    for (const auto& row : rows)
        EXPECT_EQ(StatusOf(quiz + "/" + row.path).st_mode & 07777, row.mode) << row.path;
    // The author's own file stays the file it was.
    EXPECT_EQ(StatusOf(quiz + "/epub/notes.txt").st_mode & 07777, 0666u);
}

// Someone who may only read the folder holds a lock on it for as long as they like: the
// user's create neither waits for them nor says it waits.
TEST_F(SharedFolderTest, AReaderOfTheFolderCannotHoldACreate) {
    ASSERT_EQ(chmod(quiz.c_str(), 0755), 0);
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t reader = AsNobodyInTheBackground([&] {
        const FileDescriptor folder(open(quiz.c_str(), O_RDONLY | O_DIRECTORY));
        if (!folder || flock(folder.get(), LOCK_SH) != 0)
            return false;
        (void)!write(ready[1], "x", 1);
        sleep(30);
        return true;
    });
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);

    // In a child, so that a create that waits is stopped rather than the test.
    const pid_t create = fork();
    if (create == 0) {
        CreateWaiting waiting;
        waiting.waiting = [](const std::string&) { _exit(3); };
        _exit(WriteOutputs(quiz, SetOf(1, "one"), RealSystemCalls(), waiting).made() ? 0 : 1);
    }
    int status = -1;
    for (int tenth = 0; tenth < 100 && waitpid(create, &status, WNOHANG) == 0; ++tenth)
        usleep(100 * 1000);
    if (waitpid(create, &status, WNOHANG) == 0) {
        kill(create, SIGKILL);
        waitpid(create, &status, 0);
        ADD_FAILURE() << "the create still waits after 10 s";
    } else {
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    kill(reader, SIGKILL);
    waitpid(reader, nullptr, 0);
    close(ready[0]);
    close(ready[1]);
    EXPECT_TRUE(fs::is_regular_file(quiz + "/epub/OEBPS/set_0001.html"));
}

// The lock of a create of the folder, held by this test as another create of the same
// user would hold it.
struct HeldLock {
    explicit HeldLock(const std::string& folder)
        : descriptor(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)),
          lock(CreateLock::Take(descriptor.get(), folder, {})) {}
    FileDescriptor descriptor;
    Result<CreateLock> lock;
};

// A second create of the same folder by the same user waits: it says so at once, once,
// and goes on when the first is done; it gives up at its limit or when cancelled, and
// writes nothing then.
TEST(CreateLockTest, ASecondCreateSaysAtOnceThatItWaitsAndGivesUpAtItsLimit) {
    ScratchFolder folder;
    const std::string quiz = folder.path();
    const std::string waitingWords = "waiting for another create of \"" + quiz + "\"";
    const struct {
        const char* name;
        int cancelAfter;  // polls; -1: never
        std::chrono::milliseconds limit;
        std::string message;
    } rows[] = {
        {"at its limit", -1, std::chrono::milliseconds(300),
         "Another create of \"" + quiz +
             "\" did not end within 1 second: this create gave up, and nothing was written."},
        {"cancelled", 3, std::chrono::seconds(60),
         "The create of \"" + quiz +
             "\" was cancelled while it waited for another: nothing was written."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<std::string> told;
        int polls = 0;
        CreateWaiting waiting;
        waiting.waiting = [&](const std::string& message) { told.push_back(message); };
        waiting.cancelled = [&] { return row.cancelAfter >= 0 && ++polls > row.cancelAfter; };
        waiting.limit = row.limit;
        const HeldLock first(quiz);
        ASSERT_TRUE(first.lock.made());
        const Result<> status = WriteOutputs(quiz, SetOf(1, "two"), RealSystemCalls(), waiting);
        EXPECT_FALSE(status.made());
        EXPECT_EQ(status.reason(), row.message);
        EXPECT_EQ(told, std::vector<std::string>{waitingWords});
        EXPECT_EQ(FilesBelow(quiz),
                  std::vector<std::string>{".zandel-lock-" + std::to_string(geteuid())});
    }

    std::vector<std::string> told;
    CreateWaiting waiting;
    waiting.waiting = [&](const std::string& message) { told.push_back(message); };
    auto first = std::make_unique<HeldLock>(quiz);
    std::thread ending([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        first.reset();
    });
    const auto start = std::chrono::steady_clock::now();
    const Result<> status = WriteOutputs(quiz, SetOf(1, "two"), RealSystemCalls(), waiting);
    ending.join();
    EXPECT_TRUE(status.made()) << status.reason();
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(250));
    EXPECT_EQ(told, std::vector<std::string>{waitingWords});
    // Neither create left its lock behind.
    for (const auto& entry : fs::directory_iterator(quiz))
        EXPECT_FALSE(entry.path().filename().string().starts_with(".zandel-")) << entry.path();
}

// Under the name of the user's lock, what is not a file of the user's own: a link, or a
// file that another user put there (in a sticky folder, where the user cannot remove it).
// The create refuses it by what it is, and leaves it as it is.
TEST_F(SharedFolderTest, SomethingElseUnderTheLocksNameIsRefused) {
    ASSERT_EQ(chmod(quiz.c_str(), 01777), 0);
    const std::string lock = quiz + "/.zandel-lock-0";
    for (const bool theirs : {false, true}) {
        SCOPED_TRACE(theirs ? "another user's file" : "a link");
        fs::remove(lock);
        if (theirs)
            ASSERT_TRUE(EndedWell(AsNobodyInTheBackground([&] {
                return close(open(lock.c_str(), O_WRONLY | O_CREAT, 0666)) == 0 &&
                       chmod(lock.c_str(), 0666) == 0;
            })));
        else
            ASSERT_EQ(symlink("/etc/passwd", lock.c_str()), 0);
        const Result<> status = WriteOutputs(quiz, SetOf(1, "one"));
        EXPECT_FALSE(status.made());
        EXPECT_EQ(status.reason(),
                  theirs ? "\"" + lock +
                               "\" is a file of another user (nobody) under the name of this "
                               "user's create lock: the builder takes in nothing of another "
                               "user's and leaves it alone. Have it removed."
                         : "\"" + lock +
                               "\" is a link under the name of a create's lock: the builder "
                               "leaves it alone. Remove it.");
        EXPECT_FALSE(fs::exists(quiz + "/epub"));
        EXPECT_EQ(StatusOf(lock).st_uid, theirs ? kNobody : 0u);
    }
    fs::remove(lock);
}

}  // namespace
