// zandel-cli --check and a create of the same folder, side by side: whatever a create
// refuses, the check reports, and a check without findings is a folder a create accepts.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <future>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/card_store.h"
#include "core/quiz_limits.h"
#include "core/quiz_loader.h"
#include "tests/builder/builder_test_support.h"
#include "tests/builder/cli_runner.h"
#include "tests/support/ordinary_user.h"

namespace {

// Where a row's folder is and how it is named on the command line.
struct Place {
    std::string folder;            // absolute: where the outputs would go
    // Differs from `folder` only in the two long-path rows, which pass "." and run inside the
    // folder, so that the argument is short while the absolute path is long.
    std::string folderText;        // as given to zandel-cli
    std::string workingDirectory;  // empty: the test's own
};

// The same three numbers serve the check and the create, with different meanings for 1. The table
// test also uses kExitFailed to choose the stream: a run that ends with 2 is read from standard
// error, the others from standard output.
constexpr int kExitOk = 0;
constexpr int kExitFound = 1;  // check: findings; create: not found
constexpr int kExitFailed = 2;

// For "b" this gives the header "QA  b", an empty password line and the lines "q b" and "a b": one
// card, so that a plain file adds one file and one card to the check's summary.
std::string PlainQuiz(const std::string& title) {
    return QuizText("QA  " + title, "", {"q " + title, "a " + title});
}

// A folder of `name` below `root` holding one plain quiz file.
Place FolderWithOneQuiz(const std::string& root, const std::string& name) {
    // The quiz file is named a.sqa whatever the folder is called. The outputs take their name from
    // the folder, and rows can put b.sqa or c.sqa beside it without a clash.
    const std::string folder = root + "/" + name;
    MakeFolders(folder);
    WriteBytes(folder + "/a.sqa", PlainQuiz("a"));
    return {folder, folder, ""};
}

// Folders of 200-byte names below `root`, nested until the path holds at least `bytes`.
std::string DeepFolder(const std::string& root, std::size_t bytes) {
    std::string folder = root;
    // Each round adds 201 bytes, a '/' and a name of 200, which stays below the 255 bytes Linux
    // file systems commonly allow for one name. A root of 20 bytes and a goal of 1100 give five
    // rounds and a path of 1025 bytes; a sixth would reach 1226.
    while (folder.size() + 201 <= bytes)
        folder += "/" + std::string(200, 'd');
    // The last name fills up the rest, less one byte for its '/', so the path comes out at exactly
    // `bytes`: from 1025 to 1100 that is 74 letters. The path so far must leave room for the '/'
    // and a name.
    folder += "/" + std::string(bytes - folder.size() - 1, 'e');
    MakeFolders(folder);
    return folder;
}

// The check's output without its summary line.
std::string FindingLines(const std::string& out) {
    // The search starts one byte before the final line feed, so it finds the line feed that ends
    // the line above the summary. Output that is a summary alone has none, and the result is
    // empty.
    const std::size_t summary = out.rfind('\n', out.size() - 2);
    return summary == std::string::npos ? std::string() : out.substr(0, summary + 1);
}

// Each line as zandel-cli writes a message to standard error.
std::string ErrorLines(const std::string& lines) {
    // Turns "a\nb\n" into "zandel-cli: a\nzandel-cli: b\n". Text after the last line feed would be
    // dropped, so the input has to end with one, as the lines from FindingLines do.
    std::string prefixed;
    std::size_t from = 0;
    for (std::size_t end = lines.find('\n'); end != std::string::npos;
         from = end + 1, end = lines.find('\n', from)) {
        prefixed += "zandel-cli: " + lines.substr(from, end + 1 - from);
    }
    return prefixed;
}

// The number in the check's last line, "N files, N cards, N findings".
std::size_t FindingsInSummary(const std::string& out) {
    // The summary says "1 card" but "2 cards", so both spellings are looked for. The search runs
    // from the end because a finding above the summary may hold the same words.
    const std::size_t cards =
        out.rfind(" cards, ") != std::string::npos ? out.rfind(" cards, ") : out.rfind(" card, ");
    if (cards == std::string::npos)
        return static_cast<std::size_t>(-1);
    // In "1 file, 1 card, 2 findings" the first ", " at or after " card" is the one before the 2.
    // Skipping its two bytes leaves "2 findings", of which stoul reads the number and ignores the
    // word.
    return std::stoul(out.substr(out.find(", ", cards) + 2));
}

// The paths are relative to the quiz folder, in the form in which FilesBelow lists them, because
// the table test looks each one up in that listing. They are a sample from each kind of output and
// leave out the book's card pages.
std::vector<std::string> OutputsOf(const std::string& name) {
    return {"e_" + name + ".sqa",
            name + ".epub",
            name + ".html",
            "epub/mimetype",
            "epub/META-INF/container.xml",
            "epub/OEBPS/" + name + ".opf"};
}

// This helper and the two like it change a single setting and leave the others at their defaults,
// so that a row's outcome can be put down to that setting.
CliSurroundings WithCodePage(const char* codePage) {
    CliSurroundings surroundings;
    surroundings.codePage = codePage;
    return surroundings;
}

// Rows that use this set up owners and permission bits themselves. The table test neither hands
// their folder over with GiveToNobody nor runs them a second time.
CliSurroundings AsOrdinaryUser() {
    CliSurroundings surroundings;
    surroundings.asOrdinaryUser = true;
    return surroundings;
}

// Folders of 200-byte names below `folder`, made one within the other (no path names the
// deepest from outside), then a file, whose path from `folder` is longer than any path.
void DeepFileInside(const std::string& folder) {
    // Works through descriptors because 21 levels of 201 bytes make 4221 bytes, more than the 4096
    // that Linux takes in one path. mkdirat and openat see only one name at a time, relative to
    // the folder opened before.
    int at = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    for (int level = 0; level < 21; ++level) {
        const std::string name(200, 'd');
        EXPECT_EQ(mkdirat(at, name.c_str(), 0755), 0);
        const int inner = openat(at, name.c_str(), O_RDONLY | O_DIRECTORY);
        // The outer folder is closed once the inner one is open, so one descriptor is carried down
        // however deep the nesting goes.
        close(at);
        at = inner;
    }
    // Opening with O_CREAT is enough to make the file, which stays empty; the descriptor is closed
    // at once.
    close(openat(at, "note.txt", O_WRONLY | O_CREAT, 0644));
    close(at);
}

// Gives `root` and everything below it to the user nobody, walking from folder to folder so
// that no path is too long to name.
void GiveToNobody(int parent, const char* name) {
    constexpr uid_t kNobody = 65534;
    // AT_SYMLINK_NOFOLLOW gives away the link itself and not what it leads to. Rows plant links
    // that lead elsewhere, some of them to nothing, and following those would fail or change the
    // wrong entry.
    EXPECT_EQ(fchownat(parent, name, kNobody, kNobody, AT_SYMLINK_NOFOLLOW), 0) << name;
    // The open succeeds only for a real folder. For a file, a pipe or a link it fails, and that
    // ends the recursion there; O_DIRECTORY also keeps a pipe from being opened and waited on.
    const int folder = openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
    if (folder < 0)
        return;
    // /proc/self/fd/N is a short name for the open folder, however long its real path is, so the
    // iterator can list even the folders that DeepFileInside makes. The names found are then
    // handled relative to `folder`, not by path.
    for (const auto& entry :
         std::filesystem::directory_iterator("/proc/self/fd/" + std::to_string(folder)))
        GiveToNobody(folder, entry.path().filename().c_str());
    close(folder);
}

void GiveToNobody(const std::string& root) {
    EXPECT_EQ(chmod(root.c_str(), 0755), 0);
    // The first call gets the whole path of the root, which AT_FDCWD lets the *at functions
    // resolve as an ordinary call would. Further down, the recursion passes an open folder and a
    // single name.
    GiveToNobody(AT_FDCWD, root.c_str());
}

CliSurroundings WithEnvironment(const std::string& name, const std::string& value) {
    CliSurroundings surroundings;
    surroundings.environment = {{name, value}};
    return surroundings;
}

// One folder and what both programs must say about it. checkSays and createSays are parts to be
// found in the output, not the whole of it. The last fields have defaults, so a row that needs no
// second create and no secret can end after outputName.
struct Row {
    const char* name;
    // A function rather than a finished Place, because the same row may be built twice, as root
    // and as an ordinary user, each time in a scratch folder of its own.
    std::function<Place(const std::string& root)> make;
    CliSurroundings surroundings;
    int checkExit;
    std::string checkSays;  // on standard output, or standard error for exit 2
    int createExit;
    std::string createSays;    // the create's one line, standard output or error
    std::string outputName;    // written outputs expected under this name; empty: nothing written
    bool createTwice = false;  // a second create of the unchanged folder must say the same
    std::string secret;        // the text of a file outside, which no output may hold
};

// What the check and the create said, and every file the create wrote, do not hold `secret`.
void ExpectNowhere(const std::string& secret, const std::vector<std::string>& said,
                   const std::string& folder) {
    for (const std::string& text : said)
        EXPECT_EQ(text.find(secret), std::string::npos) << text;
    for (const std::string& file : FilesBelow(folder)) {
        // Reading through a link such as link.sqa would open the outside file itself and find the
        // secret there, although no output holds it.
        if (std::filesystem::is_symlink(folder + "/" + file))
            continue;
        EXPECT_EQ(ReadBytes(folder + "/" + file).find(secret), std::string::npos) << file;
    }
    // The merged quiz file is scrambled: its cards are read back.
    const LoadedQuizFile merged = LoadQuizFileAt(folder + "/e_set.sqa");
    // Both sides are searched because the key file is a quiz whose question is the secret and
    // whose answer is the secret followed by " 2". Taken into the merge, it would show up in
    // either.
    for (const Card& card : merged.cards) {
        EXPECT_EQ(card.question.find(secret), std::string::npos) << card;
        EXPECT_EQ(card.answer.find(secret), std::string::npos) << card;
    }
}

// Each row builds a folder, runs the check on it, then the create, and compares exit statuses,
// messages and the files left behind. The check has to come first: a create adds outputs to the
// folder, and the check must judge it as the create will find it. Beyond the row's own
// expectations, the loop demands that a check with status 0 is followed by a create with status 0.
TEST(CheckCreateAgreementTest, TheCheckReportsWhatTheCreateRefusesAndPassesWhatItAccepts) {
    // The byte \xE9 stands at the end of its line without the two bytes that UTF-8 needs after it.
    // The file can therefore only be read through a legacy code page, which the row with an
    // unknown page refuses to supply.
    const std::string alien = QuizText("QA  alien", "", {"caf\xE9", "coffee"});
    // This and the builders below return a function that the row keeps and the loop calls later.
    // They capture their arguments by value, since a reference to `file` or `bytes` would dangle
    // by then.
    const auto withFile = [](const std::string& file, std::string bytes) {
        return [file, bytes](const std::string& root) {
            const Place place = FolderWithOneQuiz(root, "set");
            WriteBytes(place.folder + "/" + file, bytes);
            return place;
        };
    };
    // The folder that takes an output's name is not empty: making the path down to `inside` makes
    // the folder above it as well.
    const auto withFolder = [](const std::string& folder) {
        return [folder](const std::string& root) {
            const Place place = FolderWithOneQuiz(root, "set");
            MakeFolders(place.folder + "/" + folder + "/inside");
            return place;
        };
    };
    // The name goes to the file system as plain bytes, so rows can pass line feeds, control bytes
    // and bytes that are not UTF-8.
    const auto named = [](const std::string& name) {
        return [name](const std::string& root) { return FolderWithOneQuiz(root, name); };
    };
    // A folder that the user nobody may read and search, with "set" of one quiz file in it.
    const auto reachable = [](const std::string& root) {
        // With 0755 on the scratch folder, users other than its owner can pass through it to
        // "set". The rows built on this run as an ordinary user, and the loop does not change the
        // owner for them.
        EXPECT_EQ(chmod(root.c_str(), 0755), 0);
        return FolderWithOneQuiz(root, "set");
    };
    // "set" of one quiz file, a user's private key beside it, and set/link.sqa leading to
    // `target`: a file inside (b.txt), a link inside to it (hop) or the key.
    const std::string key = "PRIVATE KEY LINE";
    // The target is written into the link as given, so a relative one is resolved from "set":
    // "../home/.ssh/id_rsa" leads out of the quiz folder, "b.txt" stays in it, and "gone.sqa"
    // names nothing.
    const auto withLink = [key](const std::string& target, bool alone) {
        return [key, target, alone](const std::string& root) {
            const Place place = FolderWithOneQuiz(root, "set");
            // Without a.sqa the link is the only entry with the quiz extension, so a link that is
            // left out leaves the create nothing to merge.
            if (alone)
                std::filesystem::remove(place.folder + "/a.sqa");
            MakeFolders(root + "/home/.ssh");
            // The key file is written as a well-formed quiz. If a program followed the link, it
            // would load and its text would reach the outputs; what keeps it out must be the rule
            // on links, not a failure to parse it.
            WriteBytes(root + "/home/.ssh/id_rsa", QuizText("QAU key", "", {key, key + " 2"}));
            // b.txt does not have the quiz extension, so its card counts only when it is reached
            // through link.sqa. That is why the rows with a link inside the folder expect 2 files
            // and 2 cards.
            WriteBytes(place.folder + "/b.txt", PlainQuiz("b"));
            EXPECT_EQ(symlink("b.txt", (place.folder + "/hop").c_str()), 0);
            EXPECT_EQ(symlink(target.c_str(), (place.folder + "/link.sqa").c_str()), 0);
            return place;
        };
    };
    // "set" of one quiz file, and in its tree an entry at `path`: a folder (with a note in
    // it, unless `path` ends in '/') or a file.
    const auto inTheTree = [](const std::string& path, bool folder) {
        return [path, folder](const std::string& root) {
            const Place place = FolderWithOneQuiz(root, "set");
            // The entry is placed below "epub" before the first create, so the builder meets a
            // tree that already holds something of the author's.
            const std::string entry = place.folder + "/epub/" + path;
            if (!folder) {
                // Only the folders above the entry are made: for "OEBPS" that is "epub" itself,
                // and OEBPS then becomes a file.
                MakeFolders(std::filesystem::path(entry).parent_path());
                WriteBytes(entry, "the author's file");
            } else if (path.ends_with('/')) {
                MakeFolders(entry);
            } else {
                MakeFolders(entry);
                WriteBytes(entry + "/note.txt", "the author's note");
            }
            return place;
        };
    };
    // Shared by the two rows whose link leads to the key. It runs to the line feed, so the check
    // must say this and nothing more on that line.
    const std::string linkOut =
        "/set/link.sqa:1: link to a file outside the folder: the builder follows no link out "
        "of the quiz folder, and the file is left out\n";
    // The check is expected to print this behind its "zandel-cli: " prefix and with a line end;
    // for the create only the sentence itself is looked for.
    const std::string unknownPage =
        "SQA_CODEPAGE is set to \"no-such-page\", a code page that this system does not know.";

    // The fields are the row's name, the folder, the surroundings, the check's status and words,
    // the create's status and words, and the name of the expected outputs. Where createSays is
    // exactly "Created.", the loop demands that the whole first line is that word, so a row whose
    // create leaves something out has to spell out the longer answer.
    const Row rows[] = {
        {"a clean folder",
         named("set"),
         {},
         kExitOk,
         "1 file, 1 card, 0 findings\n",
         kExitOk,
         "Created.",
         "set"},
        {"a folder with findings but no refusal",
         withFile("b.sqa", "qa  b\n\nq\na\n"),
         {},
         kExitFound,
         "/b.sqa:1: question-first mark \"qa\"",
         kExitOk,
         "Created.",
         "set"},
        {"a hand-written e_NAME.sqa",
         withFile("e_set.sqa", PlainQuiz("mine")),
         {},
         kExitFound,
         "/set/e_set.sqa:1: \"",
         kExitFailed,
         "is a quiz file that the builder did not write",
         ""},
        {"a line feed in the folder name",
         named("a\nb"),
         {},
         kExitFound,
         "/a\\x0Ab: The folder name holds a line break (\\x0A)",
         kExitFailed,
         "The folder name holds a line break (\\x0A)",
         ""},
        {"a control byte in the folder name",
         named("a\x01z"),
         {},
         kExitFound,
         "/a\\x01z: The folder name holds the control character \\x01",
         kExitFailed,
         "control character \\x01",
         ""},
        {"an escape sequence in the folder name",
         named("a\x1B[31m"),
         {},
         kExitFound,
         "/a\\x1B[31m: The folder name holds the control character \\x1B",
         kExitFailed,
         "control character \\x1B",
         ""},
        {"a delete in the folder name",
         named("a\x7Fz"),
         {},
         kExitFound,
         "/a\\x7Fz: The folder name holds the control character \\x7F",
         kExitFailed,
         "control character \\x7F",
         ""},
        {"a folder name that is not UTF-8",
         named("\xFF"),
         {},
         kExitFound,
         "/\\xFF: The folder name is not valid UTF-8 (the byte \\xFF)",
         kExitFailed,
         "not valid UTF-8 (the byte \\xFF)",
         ""},
        {"a folder name of 244 bytes",
         named(std::string(244, 'n')),
         {},
         kExitFound,
         "The folder name is longer than 243 bytes",
         kExitFailed,
         "The folder name is longer than 243 bytes",
         ""},
        {"a folder name of 243 bytes",
         named(std::string(243, 'n')),
         {},
         kExitOk,
         "0 findings",
         kExitOk,
         "Created.",
         std::string(243, 'n')},
        {"an unknown code page, with a legacy file", withFile("b.sqa", alien),
         WithCodePage("no-such-page"), kExitFailed, "zandel-cli: " + unknownPage + "\n",
         kExitFailed, unknownPage, ""},
        {"a SOURCE_DATE_EPOCH that is no number", named("set"),
         WithEnvironment("SOURCE_DATE_EPOCH", "soon"), kExitFound,
         "/set: SOURCE_DATE_EPOCH is not a number of seconds: \"soon\".", kExitFailed,
         "SOURCE_DATE_EPOCH is not a number of seconds", ""},
        {"a long absolute path reached through a short relative one",
         [](const std::string& root) {
             // The absolute path has 1100 bytes, but the program is given only ".". Both runs must
             // still report the limit of 1023, which shows that the length of the argument is not
             // what they measure.
             const std::string deep = DeepFolder(root, 1100);
             WriteBytes(deep + "/a.sqa", PlainQuiz("a"));
             return Place{deep, ".", deep};
         },
         {},
         kExitFound,
         ".: The folder path is longer than 1023 bytes.",
         kExitFailed,
         "The folder path is longer than 1023 bytes.",
         ""},
        {"quiz files whose paths are too long, reached from a short relative folder",
         [](const std::string& root) {
             // The folder's 1018 bytes are within the limit of 1023, so the folder passes. The 6
             // bytes of "/a.sqa" bring the file's path to 1024, one too many, so the file is left
             // out and nothing remains to merge.
             const std::string deep = DeepFolder(root, 1018);
             WriteBytes(deep + "/a.sqa", PlainQuiz("a"));
             return Place{deep, ".", deep};
         },
         {},
         kExitFound,
         "./a.sqa:1: path of 1024 bytes is over the limit of 1023",
         kExitFound,
         "Not found. Limits reached: 1 file with a path over 1023 bytes left out (a.sqa).",
         ""},
        {"a regular file named as the folder",
         [](const std::string& root) {
             // The file holds a good quiz, so it can be turned down only for being a file where a
             // folder is asked for.
             WriteBytes(root + "/file", PlainQuiz("a"));
             return Place{root + "/file", root + "/file", ""};
         },
         {},
         // A folder that is not there cannot be read: the check fails, as the create finds
         // nothing.
         kExitFailed,
         "/file: a file, not a folder: give the folder that holds the quiz files; a create "
         "answers \"Not found.\"",
         kExitFound,
         "Not found.",
         ""},
        {"an empty folder",
         [](const std::string& root) {
             MakeFolders(root + "/empty");
             return Place{root + "/empty", root + "/empty", ""};
         },
         {},
         kExitFound,
         "/empty: no quiz file (*.sqa) here",
         kExitFound,
         "Not found.",
         ""},
        {"a folder whose quiz file has an editor's extension added",
         [](const std::string& root) {
             MakeFolders(root + "/set");
             // The name ends in ".txt" and no other file lies beside it, so the create finds no
             // quiz at all while the check can point out the near miss.
             WriteBytes(root + "/set/europe.sqa.txt", PlainQuiz("a"));
             return Place{root + "/set", root + "/set", ""};
         },
         {},
         kExitFound,
         "/set/europe.sqa.txt:1: named almost like a quiz file: only names that end in \".sqa\" "
         "are read; rename it \"europe.sqa\"",
         kExitFound,
         "Not found.",
         ""},
        {"more cards than one merged quiz file holds",
         [](const std::string& root) {
             const Place place = FolderWithOneQuiz(root, "set");
             // At two lines a card, 4000 lines make 2000 cards. With a.sqa's one card and the same
             // again in c.sqa the merge would hold 4001. The finding must name c.sqa, the last
             // file in listing order.
             const std::vector<std::string> lines(4000, std::string(254, 't'));
             WriteBytes(place.folder + "/b.sqa", QuizText("QAU b", "", lines));
             WriteBytes(place.folder + "/c.sqa", QuizText("QAU c", "", lines));
             return place;
         },
         {},
         kExitFound,
         "/c.sqa:",
         kExitFailed,
         "The merged quiz file would hold",
         ""},
        {"exactly 1000 quiz files, created twice",
         [](const std::string& root) {
             // The files are f000.sqa to f999.sqa. After the first create e_set.sqa lies beside
             // them as one more file with the quiz extension, and the second create must still
             // answer "Created." without leaving a file out.
             MakeFolders(root + "/set");
             for (int i = 0; i < 1000; ++i) {
                 char name[16];
                 std::snprintf(name, sizeof name, "f%03d.sqa", i);
                 WriteBytes(root + "/set/" + name, PlainQuiz(std::to_string(i)));
             }
             return Place{root + "/set", root + "/set", ""};
         },
         {},
         kExitOk,
         "1000 files, 1000 cards, 0 findings\n",
         kExitOk,
         "Created.",
         "set",
         true},
        // No output in place of anything that is not a file of its own, nor the tree in place
        // of anything but a folder; no link followed out of the folder.
        {"a folder named as the browser page",
         withFolder("set.html"),
         {},
         kExitFound,
         "/set/set.html\": Is a directory.",
         kExitFailed,
         "/set/set.html\": Is a directory.",
         ""},
        {"a folder named as the book",
         withFolder("set.epub"),
         {},
         kExitFound,
         "/set/set.epub\": Is a directory.",
         kExitFailed,
         "/set/set.epub\": Is a directory.",
         ""},
        {"a folder named as the merged quiz file",
         withFolder("e_set.sqa"),
         {},
         kExitFound,
         "/set/e_set.sqa\": Is a directory.",
         kExitFailed,
         "/set/e_set.sqa\": Is a directory.",
         ""},
        {"a link named as the browser page",
         [](const std::string& root) {
             const Place place = FolderWithOneQuiz(root, "set");
             // The target exists outside the quiz folder, so an output written through the link
             // would overwrite a file that is not the builder's.
             WriteBytes(root + "/elsewhere.html", "not the builder's");
             EXPECT_EQ(symlink("../elsewhere.html", (place.folder + "/set.html").c_str()), 0);
             return place;
         },
         {},
         kExitFound,
         "/set/set.html\": it is a link, and no output is written through a link.",
         kExitFailed,
         "/set/set.html\": it is a link, and no output is written through a link.",
         ""},
        {"a file named as the tree",
         withFile("epub", "a file"),
         {},
         kExitFound,
         "/set/epub\": Not a directory.",
         kExitFailed,
         "/set/epub\": Not a directory.",
         ""},
        {"a named pipe named as the tree",
         [](const std::string& root) {
             const Place place = FolderWithOneQuiz(root, "set");
             // An ordinary open of a pipe for reading waits until something opens it for writing.
             // A program that opened the pipe before looking at its kind could hang here.
             EXPECT_EQ(mkfifo((place.folder + "/epub").c_str(), 0644), 0);
             return place;
         },
         {},
         kExitFound,
         "/set/epub\": it is a named pipe, not a folder.",
         kExitFailed,
         "/set/epub\": it is a named pipe, not a folder.",
         ""},
        {"a link named as the tree, to a folder outside",
         [](const std::string& root) {
             const Place place = FolderWithOneQuiz(root, "set");
             // "home" lies beside "set" in the scratch folder. The listing that the loop compares
             // before and after a refused create covers the whole scratch folder, so a file added
             // or lost in "home" would show as well.
             MakeFolders(root + "/home/.ssh");
             WriteBytes(root + "/home/.ssh/id_rsa", "a key");
             EXPECT_EQ(symlink((root + "/home").c_str(), (place.folder + "/epub").c_str()), 0);
             return place;
         },
         {},
         kExitFound,
         "/set/epub\": it is a link, and the builder follows no link out of the quiz folder.",
         kExitFailed,
         "/set/epub\": it is a link, and the builder follows no link out of the quiz folder.",
         ""},
        {"a link under the name of an earlier tree set aside",
         [](const std::string& root) {
             const Place place = FolderWithOneQuiz(root, "set");
             MakeFolders(root + "/home/.ssh");
             WriteBytes(root + "/home/.ssh/id_rsa", "a key");
             // Here "epub" does not exist. The link bears a name of the kind the builder gives its
             // own unfinished work, and it must be refused for being a link, not taken up or
             // removed as a leftover.
             EXPECT_EQ(symlink((root + "/home").c_str(),
                               (place.folder + "/.zandel-earlier-1-0.tree").c_str()),
                       0);
             return place;
         },
         {},
         kExitFound,
         "/set/.zandel-earlier-1-0.tree\" is a link under the name of a create's unfinished "
         "work: the builder leaves it alone. Remove it.",
         kExitFailed,
         "/set/.zandel-earlier-1-0.tree\" is a link under the name of a create's unfinished "
         "work: the builder leaves it alone. Remove it.",
         ""},
        // An entry of the tree of the wrong kind for the book: a file where it needs a
        // folder, a folder where it writes a file. The author's entry would be lost.
        {"a file where the book needs the folder OEBPS",
         inTheTree("OEBPS", false),
         {},
         kExitFound,
         "/set/epub/OEBPS\": Not a directory.",
         kExitFailed,
         "/set/epub/OEBPS\": Not a directory.",
         ""},
        {"a file where the book needs the folder META-INF",
         inTheTree("META-INF", false),
         {},
         kExitFound,
         "/set/epub/META-INF\": Not a directory.",
         kExitFailed,
         "/set/epub/META-INF\": Not a directory.",
         ""},
        {"a folder where the book writes mimetype",
         inTheTree("mimetype", true),
         {},
         kExitFound,
         "/set/epub/mimetype\": Is a directory.",
         kExitFailed,
         "/set/epub/mimetype\": Is a directory.",
         ""},
        {"a folder where the book writes its container file",
         inTheTree("META-INF/container.xml", true),
         {},
         kExitFound,
         "/set/epub/META-INF/container.xml\": Is a directory.",
         kExitFailed,
         "/set/epub/META-INF/container.xml\": Is a directory.",
         ""},
        {"a folder where the book writes a card page",
         inTheTree("OEBPS/set_0002.html", true),
         {},
         kExitFound,
         "/set/epub/OEBPS/set_0002.html\": Is a directory.",
         kExitFailed,
         "/set/epub/OEBPS/set_0002.html\": Is a directory.",
         ""},
        {"an empty folder where the book writes its package file",
         inTheTree("OEBPS/set.opf/", true),
         {},
         kExitFound,
         "Cannot write \"",
         kExitFailed,
         "/set/epub/OEBPS/set.opf\": Is a directory.",
         ""},
        {"a folder named like a card page beyond the last",
         inTheTree("OEBPS/set_0099.html", true),
         {},
         kExitOk,
         "1 file, 1 card, 0 findings\n",
         kExitOk,
         "Created.",
         "set"},
        {"a named pipe in the tree",
         [](const std::string& root) {
             const Place place = FolderWithOneQuiz(root, "set");
             MakeFolders(place.folder + "/epub");
             // The pipe lies among the tree's entries and not in the tree's place, so finding it
             // takes a look at each entry in the tree, not just at "epub" itself.
             EXPECT_EQ(mkfifo((place.folder + "/epub/pipe").c_str(), 0644), 0);
             return place;
         },
         {},
         kExitFound,
         "/set/epub/pipe\": it is not a file, a folder or a link.",
         kExitFailed,
         "/set/epub/pipe\": it is not a file, a folder or a link.",
         ""},
        {"an author's path in the tree longer than a path can be",
         [](const std::string& root) {
             const Place place = FolderWithOneQuiz(root, "set");
             MakeFolders(place.folder + "/epub");
             // The tree holds a file that cannot be named by its path from the quiz folder. Both
             // runs have to report this as an error, not pass over the file without a word.
             DeepFileInside(place.folder + "/epub");
             return place;
         },
         {},
         kExitFound,
         "\": File name too long.",
         kExitFailed,
         "\": File name too long.",
         ""},
        {"a link in the tree where the book needs a folder",
         [](const std::string& root) {
             const Place place = FolderWithOneQuiz(root, "set");
             MakeFolders(root + "/home/.ssh");
             WriteBytes(root + "/home/.ssh/id_rsa", "a key");
             MakeFolders(place.folder + "/epub");
             // A file at this place is refused, but a link is accepted, since replacing it loses
             // nothing of what it leads to. The test on inodes below checks that a real folder
             // takes the link's place and that "home" stays as it was.
             EXPECT_EQ(symlink((root + "/home").c_str(), (place.folder + "/epub/OEBPS").c_str()),
                       0);
             return place;
         },
         {},
         kExitOk,
         "1 file, 1 card, 0 findings\n",
         kExitOk,
         "Created.",
         "set",
         false},
        {"an author's read-only folder in the tree",
         [](const std::string& root) {
             const Place place = FolderWithOneQuiz(root, "set");
             MakeFolders(place.folder + "/epub/pictures");
             WriteBytes(place.folder + "/epub/pictures/a.png", "a picture");
             // The bits are set after the picture is written, as an ordinary user could not add a
             // file afterwards. They do not stop root, so it is the pass as an ordinary user that
             // shows that a create copes with a folder it cannot write to.
             EXPECT_EQ(chmod((place.folder + "/epub/pictures").c_str(), 0555), 0);
             return place;
         },
         {},
         kExitOk,
         "1 file, 1 card, 0 findings\n",
         kExitOk,
         "Created.",
         "set",
         false},
        // Quiz files: no link followed out of the quiz folder.
        {"a link to a file inside the folder",
         withLink("b.txt", false),
         {},
         kExitOk,
         "2 files, 2 cards, 0 findings\n",
         kExitOk,
         "Created.",
         "set"},
        {"a link to a link inside the folder",
         withLink("hop", false),
         {},
         kExitOk,
         "2 files, 2 cards, 0 findings\n",
         kExitOk,
         "Created.",
         "set"},
        {"a link to a file outside the folder",
         withLink("../home/.ssh/id_rsa", false),
         {},
         kExitFound,
         linkOut,
         kExitOk,
         "Created. Limits reached: 1 link to a file outside the folder left out (link.sqa).\n",
         "set",
         false,
         key},
        // Named like a quiz file but holding no cards: the create passes over it, the check
        // tells the author.
        {"a named pipe named like a quiz file",
         [](const std::string& root) {
             const Place place = FolderWithOneQuiz(root, "set");
             // a.sqa is still there, so the create succeeds with that one file. The pipe would
             // block a reader that opened it like a file.
             EXPECT_EQ(mkfifo((place.folder + "/pipe.sqa").c_str(), 0644), 0);
             return place;
         },
         {},
         kExitFound,
         "/set/pipe.sqa:1: a named pipe, not a file: the merge reads only files, and it is left "
         "out\n",
         kExitOk,
         "Created.",
         "set"},
        {"a link that leads nowhere named like a quiz file",
         withLink("gone.sqa", false),
         {},
         kExitFound,
         "/set/link.sqa:1: a link that leads nowhere: the merge reads only files, and it is left "
         "out\n",
         kExitOk,
         "Created.",
         "set"},
        {"a folder of nothing but a link to a file outside",
         withLink("../home/.ssh/id_rsa", true),
         {},
         kExitFound,
         linkOut,
         kExitFound,
         "Not found. Limits reached: 1 link to a file outside the folder left out (link.sqa).\n",
         "",
         false,
         key},
        // As a user whom permission bits stop.
        {"a folder the user cannot write",
         [reachable](const std::string& root) {
             const Place place = reachable(root);
             // With no write bit for anyone, the folder refuses new entries to every user but
             // root, its owner included. No change of owner is needed for this row.
             EXPECT_EQ(chmod(place.folder.c_str(), 0555), 0);
             return place;
         },
         AsOrdinaryUser(), kExitFound, "/set\": Permission denied.", kExitFailed,
         "Cannot write into \"", ""},
        {"another user's private file in the tree",
         [reachable](const std::string& root) {
             const Place place = reachable(root);
             MakeFolders(place.folder + "/epub");
             WriteBytes(place.folder + "/epub/theirs.txt", "private");
             // With 0600 the file can be read by its owner alone. When the test runs as root that
             // is root, while the programs run as another user.
             EXPECT_EQ(chmod((place.folder + "/epub/theirs.txt").c_str(), 0600), 0);
             if (geteuid() == 0) {
                 // The folders are the user's; the file stays root's.
                 EXPECT_EQ(chown(place.folder.c_str(), 65534, 65534), 0);
                 // The tree has to belong to the user too; otherwise the refusal could come from
                 // the folder "epub" and not from the one file in it.
                 EXPECT_EQ(chown((place.folder + "/epub").c_str(), 65534, 65534), 0);
             } else {
                 // Without root there is no second user to own the file. Taking away every
                 // permission bit stops even the owner from reading it, which leads to the same
                 // message.
                 EXPECT_EQ(chmod((place.folder + "/epub/theirs.txt").c_str(), 0), 0);
             }
             return place;
         },
         AsOrdinaryUser(), kExitFound, "Cannot read \"", kExitFailed,
         "/set/epub/theirs.txt\": Permission denied.", ""},
        {"a folder of the user's own, as that user",
         [reachable](const std::string& root) {
             const Place place = reachable(root);
             // Only root can give a folder away. When the test runs as an ordinary user, the
             // folder it has just made is already that user's own.
             if (geteuid() == 0)
                 EXPECT_EQ(chown(place.folder.c_str(), 65534, 65534), 0);
             return place;
         },
         AsOrdinaryUser(), kExitOk, "1 file, 1 card, 0 findings\n", kExitOk, "Created.", "set"},
    };

    // Each row as root, and again as an ordinary user whose folder it is.
    for (const Row& row : rows) {
        for (const bool ordinary : {false, true}) {
            // The second pass needs root, who alone can become another user, and it would repeat a
            // row that already runs as an ordinary user.
            if (ordinary && (geteuid() != 0 || row.surroundings.asOrdinaryUser))
                continue;
            SCOPED_TRACE(std::string(row.name) + (ordinary ? ", as an ordinary user" : ""));
            ScratchFolder scratch;
            const Place place = row.make(scratch.path());
            CliSurroundings surroundings = row.surroundings;
            // Set here and not in the table, because the path is known only once the row's folder
            // has been made. Left empty, it keeps the test's own working directory.
            surroundings.workingDirectory = place.workingDirectory;
            if (ordinary) {
                // Ownership changes hands only after the row is built, so that it covers every
                // entry the row has put there, links and deep folders included.
                GiveToNobody(scratch.path());
                surroundings.asOrdinaryUser = true;
            }

            // Taken before the check, and used twice: the check must leave the listing as it is,
            // and so must a create that is refused or finds nothing.
            const auto before = FilesBelow(scratch.path());
            const CliRun check = RunCli({"--check", place.folderText}, "", surroundings);
            EXPECT_EQ(check.exitStatus, row.checkExit) << check.out << check.err;
            // The stream is chosen by the expected status, so a check that ends otherwise than
            // planned fails on its words as well as on its status.
            const std::string& checkSaid = row.checkExit == kExitFailed ? check.err : check.out;
            EXPECT_NE(checkSaid.find(row.checkSays), std::string::npos) << checkSaid;
            // Every finding must fill exactly one line, so two findings make three lines with the
            // summary. This also catches a folder name such as "a\nb" printed raw: its line feed
            // would add a line, where "\x0A" adds none.
            if (row.checkExit != kExitFailed) {
                // One line per finding, and the summary.
                EXPECT_EQ(
                    static_cast<std::size_t>(std::count(check.out.begin(), check.out.end(), '\n')),
                    FindingsInSummary(check.out) + 1)
                    << check.out;
            } else {
                // A check that fails outright gives no findings and no summary, only its message
                // on standard error.
                EXPECT_EQ(check.out, "");
            }
            EXPECT_EQ(FilesBelow(scratch.path()), before) << "the check wrote";

            for (int create = 0; create < (row.createTwice ? 2 : 1); ++create) {
                const CliRun run = RunCli({place.folderText}, "", surroundings);
                EXPECT_EQ(run.exitStatus, row.createExit) << run.out << run.err;
                // Here the stream follows the actual status: only a failure, status 2, speaks on
                // standard error. "Not found." goes to standard output like "Created.".
                const std::string output = run.exitStatus == kExitFailed ? run.err : run.out;
                // The answer is the first line; after "Created." come the files written.
                const std::string said = output.substr(0, output.find('\n') + 1);
                // The search below would also accept "Created. Limits reached: ...", so rows that
                // expect the bare word need this stricter comparison.
                if (row.createSays == "Created.") {
                    EXPECT_EQ(said, "Created.\n");  // no limit reached, no file left out
                }
                EXPECT_NE(said.find(row.createSays), std::string::npos) << said;
                // On success the names of the written files follow the first line. In the other
                // cases the first line must be all there is.
                if (run.exitStatus != kExitOk)
                    EXPECT_EQ(said, output);
                // A create that finds nothing repeats the check's findings on standard error,
                // without the summary and with the program's prefix on each line. Where the check
                // itself failed, its message already stands on standard error with the prefix and
                // is compared as it is.
                if (run.exitStatus == kExitFound) {
                    // "Not found." is followed by why, in the check's words.
                    EXPECT_EQ(run.err, check.exitStatus == kExitFailed
                                           ? check.err
                                           : ErrorLines(FindingLines(check.out)));
                } else {
                    // Whichever stream did not carry the answer must be empty, so a success leaves
                    // no stray warning and a failure prints nothing that looks like a result.
                    EXPECT_EQ(output == run.out ? run.err : run.out, "");
                }
                // The rule that makes the check worth running.
                if (check.exitStatus == kExitOk) {
                    EXPECT_EQ(run.exitStatus, kExitOk)
                        << "the check passed a folder the create refused";
                }
                // All four outputs are searched, since a message that quotes a line of the outside
                // file would give it away as surely as a written page.
                if (!row.secret.empty())
                    ExpectNowhere(row.secret, {check.out, check.err, run.out, run.err},
                                  place.folder);
            }

            if (row.outputName.empty()) {
                // The comparison covers the whole scratch folder, so it also shows files that a
                // refused create might have put outside the quiz folder.
                EXPECT_EQ(FilesBelow(scratch.path()), before) << "a refused create wrote";
                continue;
            }
            const std::vector<std::string> written = FilesBelow(place.folder);
            // Names that begin with ".zandel-" belong to a create's unfinished work. After a
            // successful create none may be left in the quiz folder.
            for (const auto& entry : std::filesystem::directory_iterator(place.folder))
                EXPECT_FALSE(entry.path().filename().string().starts_with(".zandel-"))
                    << entry.path();
            // The outputs are looked up one by one and the listing may hold more, since the quiz
            // files and the author's own entries are in it too.
            for (const std::string& output : OutputsOf(row.outputName)) {
                EXPECT_NE(std::find(written.begin(), written.end(), output), written.end())
                    << output;
            }
            if (row.createTwice) {
                // The merged quiz file of the first create took no place of a quiz file.
                const LoadedQuizFile merged = LoadQuizFileAt(place.folder + "/e_set.sqa");
                // An assertion, because the card count below would say nothing about a file that
                // did not load.
                ASSERT_EQ(merged.result, LoadResult::kLoaded);
                // Each of the 1000 files holds one card. A larger count would mean that the second
                // create had merged the first one's e_set.sqa in again.
                EXPECT_EQ(merged.cards.size(), 1000u);
                const CliRun again = RunCli({"--check", place.folderText}, "", surroundings);
                EXPECT_EQ(again.exitStatus, kExitOk) << again.out;
                // The check counts e_set.sqa as a file, which makes 1001, but not its cards, which
                // are copies of those in the other files.
                EXPECT_NE(again.out.find("1001 files, 1000 cards, 0 findings"), std::string::npos)
                    << again.out;
            }
        }
    }
}

// In a sticky folder that everyone may write, another user plants a tree under the name of
// a killed create's earlier tree: the check reports it by its owner, in the create's words,
// and the create refuses it and leaves it as it is.
TEST(CheckCreateAgreementTest, AnotherUsersLeftoverIsReportedAndRefusedByItsOwner) {
    if (geteuid() != 0)
        GTEST_SKIP() << "a second user needs root to become";
    ScratchFolder scratch;
    // The other user must be able to pass through the scratch folder to reach "set".
    ASSERT_EQ(chmod(scratch.path().c_str(), 0755), 0);
    const Place place = FolderWithOneQuiz(scratch.path(), "set");
    // The mode of a shared folder such as /tmp: everyone may add entries, but the sticky bit lets
    // only an entry's owner, the folder's owner or root rename or remove it.
    ASSERT_EQ(chmod(place.folder.c_str(), 01777), 0);
    const std::string planted = place.folder + "/.zandel-earlier-999999-0.tree";
    EXPECT_EQ(AsAnOrdinaryUser([&] {
                  // With a usual mask of 022 the folders would come out as 0755. Clearing it gives
                  // the full 0777 that the last line of the test expects to find unchanged.
                  umask(0);
                  const bool made = mkdir(planted.c_str(), 0777) == 0 &&
                                    mkdir((planted + "/OEBPS").c_str(), 0777) == 0;
                  WriteBytes(planted + "/planted.txt", "theirs");
                  // What happened is handed back as text and compared by the caller, so a folder
                  // that could not be planted fails the test there.
                  return std::string(made ? "planted" : "not planted");
              }),
              "planted");
    const auto before = FilesBelow(scratch.path());
    // One text for both programs: the check must print it behind the folder's name, the create
    // behind its own prefix, word for word the same.
    const std::string refusal =
        "\"" + planted +
        "\" is a folder of another user (nobody) under the name of a create's unfinished work: "
        "the builder takes in nothing of another user's and leaves it alone. Have it removed.";

    const CliRun check = RunCli({"--check", place.folderText}, "");
    EXPECT_EQ(check.exitStatus, kExitFound);
    // The whole output is compared, so the planted folder must be the only finding and must not
    // add to the counts of files and cards.
    EXPECT_EQ(check.out, place.folder + ": " + refusal + "\n1 file, 1 card, 1 finding\n");
    const CliRun create = RunCli({place.folderText}, "");
    EXPECT_EQ(create.exitStatus, kExitFailed);
    EXPECT_EQ(create.err, "zandel-cli: " + refusal + "\n");
    EXPECT_EQ(FilesBelow(scratch.path()), before);
    // The refusal has to come before the new tree is put in place; a create that noticed the
    // planted folder too late would leave "epub" behind.
    EXPECT_FALSE(std::filesystem::exists(place.folder + "/epub"));
    struct stat status {};
    // The listing compared above holds names only, so the owner and the mode are read here. The
    // mask 07777 keeps the permission, sticky and set-id bits and drops the file type.
    ASSERT_EQ(lstat(planted.c_str(), &status), 0);
    EXPECT_EQ(status.st_uid, 65534u);
    EXPECT_EQ(status.st_mode & 07777, 0777u);
}

// The files below `root` (links, pipes and all but folders), by device and inode, without
// following a link.
std::set<std::pair<dev_t, ino_t>> InodesBelow(const std::string& root) {
    // An inode number is unique only within its file system, so the device belongs in the key.
    std::set<std::pair<dev_t, ino_t>> inodes;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        struct stat status {};
        // lstat gives a link's own inode and not that of its target, so a link to the folder
        // outside does not count as sharing a file with it. Folders are left out because the
        // question is about second names, which hard links give to files.
        if (lstat(entry.path().c_str(), &status) == 0 && !S_ISDIR(status.st_mode))
            inodes.insert({status.st_dev, status.st_ino});
    }
    return inodes;
}

// Links in the places a create reads from, to a folder outside the quiz folder: after the
// create, nothing under the quiz folder is a second name of a file outside it, and the
// folder outside is as it was.
TEST(CheckCreateAgreementTest, NoFileBelowTheQuizFolderSharesAnInodeWithOneOutside) {
    // The first two links stand where the builder looks for a tree of its own and are refused. The
    // other two lie inside a real tree, where the create goes through.
    const struct {
        const char* link;  // the link to the folder outside, in the quiz folder
        int createExit;
    } rows[] = {
        {"epub", kExitFailed},
        {".zandel-earlier-1-0.tree", kExitFailed},
        {"epub/outside", kExitOk},
        {"epub/OEBPS", kExitOk},  // where the book needs a folder: the folder takes its place
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.link);
        ScratchFolder scratch;
        const Place place = FolderWithOneQuiz(scratch.path(), "set");
        const std::string home = scratch / "home";
        MakeFolders(home + "/.ssh");
        WriteBytes(home + "/.ssh/id_rsa", "a key");
        WriteBytes(home + "/notes.txt", "notes");
        MakeFolders(place.folder + "/epub");
        const bool inTheTree = std::string(row.link).starts_with("epub/");
        // For a link named "epub" the empty folder must give up the name. The row with the
        // leftover's name goes without the tree as well, so the link is the only thing there that
        // looks like the builder's work.
        if (!inTheTree)
            std::filesystem::remove(place.folder + "/epub");
        ASSERT_EQ(symlink(home.c_str(), (place.folder + "/" + row.link).c_str()), 0);
        // Recorded before the create, so that it can serve both comparisons below: against the
        // quiz folder and against "home" itself.
        const auto outside = InodesBelow(home);

        const CliRun run = RunCli({place.folderText}, "");
        EXPECT_EQ(run.exitStatus, row.createExit) << run.out << run.err;
        // A hard link made while walking through the link would give an outside file a second name
        // here, and the same device and inode would then be in both sets.
        for (const auto& inode : InodesBelow(place.folder))
            EXPECT_FALSE(outside.contains(inode));
        // Stricter than comparing names: a file outside that was replaced by a copy under the same
        // name would have a new inode.
        EXPECT_EQ(InodesBelow(home), outside);
        EXPECT_EQ(FilesBelow(home), (std::vector<std::string>{".ssh/id_rsa", "notes.txt"}));
        // The links stay as the author made them except at OEBPS, where the book needs a folder.
        // symlink_status does not follow links, so the last check fails if a link to a folder is
        // still there.
        if (std::string(row.link) != "epub/OEBPS")
            EXPECT_EQ(std::filesystem::read_symlink(place.folder + "/" + row.link), home);
        else
            EXPECT_TRUE(std::filesystem::is_directory(
                std::filesystem::symlink_status(place.folder + "/epub/OEBPS")));
    }
}

// Creates of one folder that overlap, on the file system the tests run on: each ends well,
// and the author's files in the tree are there after every pair.
TEST(CheckCreateAgreementTest, OverlappingCreatesOfOneFolderAllEndWell) {
    ScratchFolder scratch;
    const Place place = FolderWithOneQuiz(scratch.path(), "set");
    // 400 lines make 200 cards, which gives each create more to write and the two runs of a pair
    // more time to overlap.
    const std::vector<std::string> lines(400, "a line of a card");
    WriteBytes(place.folder + "/b.sqa", QuizText("QA  b", "", lines));
    // This first create makes the "epub" folder that the author's note and link are then put into,
    // so it has to succeed before the rest makes sense.
    ASSERT_EQ(RunCli({place.folderText}, "").exitStatus, kExitOk);
    WriteBytes(place.folder + "/epub/notes.txt", "my notes");
    ASSERT_EQ(symlink("notes.txt", (place.folder + "/epub/link").c_str()), 0);
    // Whether and where two runs meet is up to the scheduler, so one pair proves little; ten give
    // the overlap more chances to go wrong.
    for (int pair = 0; pair < 10; ++pair) {
        SCOPED_TRACE(pair);
        // std::launch::async starts the first run on a thread of its own. With the default policy
        // it might be put off until get(), and the two creates would then run one after the other.
        auto first = std::async(std::launch::async, [&] { return RunCli({place.folderText}, ""); });
        const CliRun second = RunCli({place.folderText}, "");
        // Both runs have ended once this returns, so the checks below look at a tree that is no
        // longer being changed.
        const CliRun run = first.get();
        EXPECT_EQ(run.exitStatus, kExitOk) << run.err;
        EXPECT_EQ(second.exitStatus, kExitOk) << second.err;
        // Checked after every pair, because each create has to carry the author's entries over
        // from the tree it finds. A loss in an early pair would otherwise be seen only at the end.
        EXPECT_EQ(ReadBytes(place.folder + "/epub/notes.txt"), "my notes");
        EXPECT_EQ(std::filesystem::read_symlink(place.folder + "/epub/link"), "notes.txt");
    }
    // With twenty runs over, no unfinished work of any of them may be left in the quiz folder.
    for (const auto& entry : std::filesystem::directory_iterator(place.folder))
        EXPECT_FALSE(entry.path().filename().string().starts_with(".zandel-")) << entry.path();
}

}  // namespace
