// zandel-cli --check and a create of the same folder, side by side: whatever a create
// refuses, the check reports, and a check without findings is a folder a create accepts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "core/card_store.h"
#include "core/quiz_limits.h"
#include "core/quiz_loader.h"
#include "tests/builder/builder_test_support.h"
#include "tests/builder/cli_runner.h"

namespace {

// Where a row's folder is and how it is named on the command line.
struct Place {
    // Stays absolute even where folderText is ".", because the test looks for outputs here while
    // zandel-cli gets only the text and the working directory.
    std::string folder;            // absolute: where the outputs would go
    std::string folderText;        // as given to zandel-cli
    std::string workingDirectory;  // empty: the test's own
};

constexpr int kExitOk = 0;
constexpr int kExitFound = 1;  // check: findings; create: not found
// With this status the message is on standard error and standard output stays empty, for the check
// and the create alike.
constexpr int kExitFailed = 2;

std::string PlainQuiz(const std::string& title) {
    // The title is part of the question, so files with different titles do not repeat a question,
    // which the check would report.
    return QuizText("QA  " + title, "", {"q " + title, "a " + title});
}

// A folder of `name` below `root` holding one plain quiz file.
Place FolderWithOneQuiz(const std::string& root, const std::string& name) {
    const std::string folder = root + "/" + name;
    MakeFolders(folder);
    WriteBytes(folder + "/a.sqa", PlainQuiz("a"));
    return {folder, folder, ""};
}

// Folders of 200-byte names below `root`, nested until the path holds at least `bytes`.
std::string DeepFolder(const std::string& root, std::size_t bytes) {
    std::string folder = root;
    // Adds a slash and 200 letters as long as that fits, and the last name takes the rest. From a
    // root of 60 bytes to 1100, five rounds give 1065, and a slash with 34 letters completes the
    // path.
    while (folder.size() + 201 <= bytes)
        folder += "/" + std::string(200, 'd');
    folder += "/" + std::string(bytes - folder.size() - 1, 'e');
    MakeFolders(folder);
    return folder;
}

// The check's output without its summary line.
std::string FindingLines(const std::string& out) {
    // Starting at size() - 2 steps over the line feed that ends the summary, so the search finds
    // the one before it. For "x\nS\n" that is index 1, and "x\n" is returned; output that is only
    // a summary gives an empty string.
    const std::size_t summary = out.rfind('\n', out.size() - 2);
    return summary == std::string::npos ? std::string() : out.substr(0, summary + 1);
}

// Each line as zandel-cli writes a message to standard error.
std::string ErrorLines(const std::string& lines) {
    std::string prefixed;
    std::size_t from = 0;
    // Takes one line with its line feed per round, so the prefix goes before each line and empty
    // input stays empty.
    for (std::size_t end = lines.find('\n'); end != std::string::npos;
         from = end + 1, end = lines.find('\n', from)) {
        prefixed += "zandel-cli: " + lines.substr(from, end + 1 - from);
    }
    return prefixed;
}

// The number in the check's last line, "N files, N cards, N findings".
std::size_t FindingsInSummary(const std::string& out) {
    // Searches from the end because a finding's message may hold the same words, while the summary
    // is the last line. Both forms are tried, since one card is written "1 card".
    const std::size_t cards =
        out.rfind(" cards, ") != std::string::npos ? out.rfind(" cards, ") : out.rfind(" card, ");
    if (cards == std::string::npos)
        return static_cast<std::size_t>(-1);
    // Skips to the number after the next comma; std::stoul stops at the first character that is no
    // digit. "1 file, 1 card, 0 findings" gives 0.
    return std::stoul(out.substr(out.find(", ", cards) + 2));
}

std::vector<std::string> OutputsOf(const std::string& name) {
    // Paths relative to the quiz folder, in the form FilesBelow lists them. They are looked up one
    // by one, so further outputs of a create do not fail the test.
    return {"e_" + name + ".sqa",
            name + ".epub",
            name + ".html",
            "epub/mimetype",
            "epub/META-INF/container.xml",
            "epub/OEBPS/" + name + ".opf"};
}

CliSurroundings WithCodePage(const char* codePage) {
    CliSurroundings surroundings;
    surroundings.codePage = codePage;
    return surroundings;
}

CliSurroundings WithEnvironment(const std::string& name, const std::string& value) {
    CliSurroundings surroundings;
    surroundings.environment = {{name, value}};
    return surroundings;
}

struct Row {
    const char* name;
    // A function and not a finished folder, because the scratch root it builds in does not exist
    // until the row's turn comes.
    std::function<Place(const std::string& root)> make;
    // Used for the check and for the create alike, so that a difference between them cannot come
    // from their environment.
    CliSurroundings surroundings;
    int checkExit;
    std::string checkSays;  // on standard output, or standard error for exit 2
    int createExit;
    std::string createSays;    // the create's one line, standard output or error
    std::string outputName;    // written outputs expected under this name; empty: nothing written
    bool createTwice = false;  // a second create of the unchanged folder must say the same
};

TEST(CheckCreateAgreementTest, TheCheckReportsWhatTheCreateRefusesAndPassesWhatItAccepts) {
    // The byte \xE9 is not ASCII and the file has no UTF-8 mark, so reading this text needs the
    // legacy code page, which the row with the unknown page takes away.
    const std::string alien = QuizText("QA  alien", "", {"caf\xE9", "coffee"});
    const auto withFile = [](const std::string& file, std::string bytes) {
        // Captures copies, because the returned function runs in the loop below, long after the
        // parameters of withFile are gone.
        return [file, bytes](const std::string& root) {
            const Place place = FolderWithOneQuiz(root, "set");
            WriteBytes(place.folder + "/" + file, bytes);
            return place;
        };
    };
    const auto named = [](const std::string& name) {
        return [name](const std::string& root) { return FolderWithOneQuiz(root, name); };
    };
    // The whole message, so the check's row can match the complete line with prefix and line feed,
    // and the create's row the same words.
    const std::string unknownPage =
        "SQA_CODEPAGE is set to \"no-such-page\", a code page that this system does not know.";

    // The exit statuses form the cases to keep apart: findings with a create that still succeeds,
    // findings with a create that finds nothing or fails, and no findings with a create that
    // succeeds. Only the unknown code page makes the check itself fail.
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
             // The absolute path has 1100 bytes although the command line says just ".", so the
             // row fails if only the given text is measured against 1023.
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
             // The folder's 1018 bytes are within the limit, but "/a.sqa" adds 6 and makes 1024,
             // one over. So the folder is accepted and its only quiz file left out, which turns
             // the create's answer into "Not found."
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
             WriteBytes(root + "/file", PlainQuiz("a"));
             return Place{root + "/file", root + "/file", ""};
         },
         {},
         kExitFound,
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
        {"more cards than one merged quiz file holds",
         [](const std::string& root) {
             const Place place = FolderWithOneQuiz(root, "set");
             // 4000 lines are 2000 cards of 2 * 255 bytes, so each of the two files adds 1,020,000
             // bytes to the merged one. With a.sqa that makes 4001 cards, below the limit of 6001,
             // so it is the size that stops the create.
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
             MakeFolders(root + "/set");
             for (int i = 0; i < 1000; ++i) {
                 char name[16];
                 // Gives f000.sqa to f999.sqa. The e_set.sqa of the first create sorts before
                 // them, so if it were counted as a source, the second create would lose f999.sqa.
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
    };

    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A new scratch folder for each row, so that the file lists compared below hold only what
        // this row made.
        ScratchFolder scratch;
        const Place place = row.make(scratch.path());
        CliSurroundings surroundings = row.surroundings;
        surroundings.workingDirectory = place.workingDirectory;

        const auto before = FilesBelow(scratch.path());
        const CliRun check = RunCli({"--check", place.folderText}, "", surroundings);
        EXPECT_EQ(check.exitStatus, row.checkExit) << check.out << check.err;
        const std::string& checkSaid = row.checkExit == kExitFailed ? check.err : check.out;
        EXPECT_NE(checkSaid.find(row.checkSays), std::string::npos) << checkSaid;
        if (row.checkExit != kExitFailed) {
            // One line per finding, and the summary.
            EXPECT_EQ(
                static_cast<std::size_t>(std::count(check.out.begin(), check.out.end(), '\n')),
                FindingsInSummary(check.out) + 1)
                << check.out;
        } else {
            EXPECT_EQ(check.out, "");
        }
        EXPECT_EQ(FilesBelow(scratch.path()), before) << "the check wrote";

        for (int create = 0; create < (row.createTwice ? 2 : 1); ++create) {
            const CliRun run = RunCli({place.folderText}, "", surroundings);
            EXPECT_EQ(run.exitStatus, row.createExit) << run.out << run.err;
            const std::string said = run.exitStatus == kExitFailed ? run.err : run.out;
            // Compared whole, as the search below would also accept a message with something added
            // after "Created."
            if (row.createSays == "Created.") {
                EXPECT_EQ(said, "Created.\n");  // no limit reached, no file left out
            }
            EXPECT_NE(said.find(row.createSays), std::string::npos) << said;
            EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
            if (run.exitStatus == kExitFound) {
                // "Not found." is followed by why, in the check's words.
                EXPECT_EQ(run.err, ErrorLines(FindingLines(check.out)));
            } else {
                // The message is on one stream only: whichever one `said` was taken from, the
                // other has to be empty.
                EXPECT_EQ(said == run.out ? run.err : run.out, "");
            }
            // The rule that makes the check worth running.
            if (check.exitStatus == kExitOk) {
                EXPECT_EQ(run.exitStatus, kExitOk)
                    << "the check passed a folder the create refused";
            }
        }

        if (row.outputName.empty()) {
            // The list from before the check still holds here, since neither the check nor a
            // refused create may leave a file behind, not even a partial one.
            EXPECT_EQ(FilesBelow(scratch.path()), before) << "a refused create wrote";
            continue;
        }
        const std::vector<std::string> written = FilesBelow(place.folder);
        for (const std::string& output : OutputsOf(row.outputName)) {
            EXPECT_NE(std::find(written.begin(), written.end(), output), written.end()) << output;
        }
        if (row.createTwice) {
            // The merged quiz file of the first create took no place of a quiz file.
            const LoadedQuizFile merged = LoadQuizFileAt(place.folder + "/e_set.sqa");
            ASSERT_EQ(merged.result, LoadResult::kLoaded);
            // All 1000 sources are in the merged file after the second create, so none lost its
            // place to e_set.sqa.
            EXPECT_EQ(merged.cards.size(), 1000u);
            // Now the folder has 1001 files. The merged one is counted as a file, but its cards
            // are not added and its repeated questions raise no finding.
            const CliRun again = RunCli({"--check", place.folderText}, "", surroundings);
            EXPECT_EQ(again.exitStatus, kExitOk) << again.out;
            EXPECT_NE(again.out.find("1001 files, 1000 cards, 0 findings"), std::string::npos)
                << again.out;
        }
    }
}

}  // namespace
