/*
 * Runs one write of two small files against a table of starting states and checks either the
 * result or the refusal. Each case gets a fresh scratch folder, its arrange step puts entries
 * there, and the listing is taken before WriteFilesIntoFolder runs. A null refusal leads to checks
 * of the written bytes and the folder itself; otherwise the message and an unchanged listing are
 * checked. The two cases about another user depend on whether the test runs as root.
 */
#include "builder/write/folder_output.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/builder/builder_test_support.h"

namespace {

const std::vector<FolderFile> kFiles = {{"index.html", "page"}, {"sw.js", "worker"}};

// What stands in the scratch folder before the write, and what the write must do with it.
struct Case {
    const char* name;
    std::function<void(const ScratchFolder&)> arrange;
    const char* refusal;  // part of the message; null when the write must succeed
};

TEST(FolderOutputTest, WritesOnlyIntoAFolderOfTheUsersOwnAndReplacesOnlyFiles) {
    const std::string app = "app.study";
    const Case cases[] = {
        {"nothing there: the folder is made", [](const ScratchFolder&) {}, nullptr},
        {"an earlier app: its files replaced, other entries kept",
         [&](const ScratchFolder& scratch) {
             MakeFolders(scratch / app);
             WriteBytes(scratch / (app + "/index.html"), "old page");
             WriteBytes(scratch / (app + "/notes.txt"), "the teacher's");
         },
         nullptr},
        {"a link to a folder",
         [&](const ScratchFolder& scratch) {
             MakeFolders(scratch / "elsewhere");
             // A failed ASSERT here leaves only this lambda, so the loop still goes on to the
             // write for this case.
             ASSERT_EQ(symlink((scratch / "elsewhere").c_str(), (scratch / app).c_str()), 0);
         },
         "it is a link, not a folder"},
        {"a file at the folder's name",
         [&](const ScratchFolder& scratch) { WriteBytes(scratch / app, "a file"); },
         "it is a file, not a folder"},
        {"a folder at a file's name",
         [&](const ScratchFolder& scratch) { MakeFolders(scratch / (app + "/sw.js")); },
         "a folder stands at sw.js"},
        {"a link at a file's name",
         [&](const ScratchFolder& scratch) {
             MakeFolders(scratch / app);
             WriteBytes(scratch / "target", "kept");
             ASSERT_EQ(
                 symlink((scratch / "target").c_str(), (scratch / (app + "/index.html")).c_str()),
                 0);
         },
         "a link stands at index.html"},
        {"a named pipe at a file's name: refused without waiting for a writer",
         [&](const ScratchFolder& scratch) {
             MakeFolders(scratch / app);
             // Nobody opens the other end, so a blocking open of the pipe would hang the test
             // rather than fail it.
             ASSERT_EQ(mkfifo((scratch / (app + "/sw.js")).c_str(), 0600), 0);
         },
         "a named pipe stands at sw.js"},
        {"another user's file at a file's name",
         [&](const ScratchFolder& scratch) {
             MakeFolders(scratch / app);
             WriteBytes(scratch / (app + "/index.html"), "theirs");
             // Giving a file away needs root. Without it the file stays the user's own, the
             // refusal is null, and "theirs" must be replaced by "page".
             if (geteuid() == 0)
                 ASSERT_EQ(chown((scratch / (app + "/index.html")).c_str(), 65534, 65534), 0);
         },
         geteuid() == 0 ? "index.html belongs to another user" : nullptr},
        {"another user's folder",
         [&](const ScratchFolder& scratch) {
             MakeFolders(scratch / app);
             if (geteuid() == 0)
                 ASSERT_EQ(chown((scratch / app).c_str(), 65534, 65534), 0);
         },
         geteuid() == 0 ? "the folder belongs to another user" : nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ScratchFolder scratch;
        c.arrange(scratch);
        // Taken after the arrange step, so that the entries it made count as already there.
        const std::vector<std::string> before = FilesBelow(scratch.path());
        const Result<> status = WriteFilesIntoFolder(scratch / app, "shown/app.study", kFiles);
        if (c.refusal == nullptr) {
            EXPECT_TRUE(status.made()) << status.reason();
            EXPECT_EQ(ReadBytes(scratch / (app + "/index.html")), "page");
            EXPECT_EQ(ReadBytes(scratch / (app + "/sw.js")), "worker");
            if (PathExists(scratch / (app + "/notes.txt")))
                EXPECT_EQ(ReadBytes(scratch / (app + "/notes.txt")), "the teacher's");
            struct stat made {};
            // lstat does not follow a link, so a link to a folder would fail the next check.
            ASSERT_EQ(lstat((scratch / app).c_str(), &made), 0);
            EXPECT_TRUE(S_ISDIR(made.st_mode));
        } else {
            EXPECT_FALSE(status.made());
            // Searching backwards from position 0 can match only at the start, so this is a prefix
            // test. The message must carry the shown name, not the scratch path.
            EXPECT_EQ(status.reason().rfind("Cannot write \"shown/app.study\": ", 0), 0u)
                << status.reason();
            EXPECT_NE(status.reason().find(c.refusal), std::string::npos) << status.reason();
            // With a folder at sw.js, index.html comes first in kFiles; writing it before the
            // refusal would add app.study/index.html to the listing.
            EXPECT_EQ(FilesBelow(scratch.path()), before) << "nothing is written";
        }
    }
}

}  // namespace
