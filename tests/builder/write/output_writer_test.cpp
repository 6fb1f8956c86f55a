// The write stage: every output written whole before any is put in place, the tree into a
// fresh folder, and each output keeping the permissions of the one it replaces.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "builder/write/file_output.h"
#include "builder/write/output_set.h"
#include "builder/write/output_writer.h"
#include "builder/write/swap_in.h"
#include "builder/write/unfinished_names.h"
#include "platform/file_descriptor.h"
#include "tests/builder/builder_test_support.h"
#include "tests/builder/faulty_system_calls.h"
#include "tests/builder/file_size_limit.h"
#include "tests/builder/write/output_sets.h"

namespace fs = std::filesystem;

using platform::FileDescriptor;

namespace {

// Everything below a folder: files with their bytes, links with their targets, folders,
// and the permissions of each.
std::map<std::string, std::string> Snapshot(const std::string& root) {
    std::map<std::string, std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const std::string relative = entry.path().lexically_relative(root).string();
        struct stat status {};
        lstat(entry.path().c_str(), &status);
        std::string value = std::to_string(status.st_mode & 07777) + " ";
        if (entry.is_symlink())
            value += "-> " + fs::read_symlink(entry.path()).string();
        else if (entry.is_directory())
            value += "folder";
        else if (S_ISREG(status.st_mode))
            value += ReadBytes(entry.path());
        else
            value += "special " + std::to_string(status.st_mode & S_IFMT);
        entries[relative] = value;
    }
    return entries;
}

mode_t ModeOf(const std::string& path) {
    struct stat status {};
    EXPECT_EQ(lstat(path.c_str(), &status), 0) << path;
    return status.st_mode & 07777;
}

mode_t NewFileMode() {
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

// The files a set puts into the source folder, the tree's below "epub/".
std::map<std::string, std::string> FilesOf(const OutputSet& outputs) {
    std::map<std::string, std::string> files;
    for (const OutputFile& file : outputs.files)
        files[file.name] = file.bytes;
    for (const OutputFile& file : outputs.tree)
        files["epub/" + file.name] = file.bytes;
    return files;
}

std::map<std::string, std::string> FilesIn(const std::string& root) {
    std::map<std::string, std::string> files;
    for (const std::string& file : FilesBelow(root))
        files[file] = ReadBytes(root + "/" + file);
    return files;
}

// A process that has ended, whose id no running create has.
pid_t EndedProcess() {
    const pid_t child = fork();
    if (child == 0)
        _exit(0);
    waitpid(child, nullptr, 0);
    return child;
}

std::string NameOf(const char* form, pid_t writer) {
    return std::string(form).replace(std::string(form).find("PID"), 3, std::to_string(writer));
}

class OutputWriterTest : public ::testing::Test {
  protected:
    std::string Path(const std::string& relative) const { return folder / relative; }

    ScratchFolder folder;
};

TEST_F(OutputWriterTest, WritesEveryOutputIntoAnEmptyFolder) {
    const OutputSet outputs = SetOf(3, "one");
    const Result<> status = WriteOutputs(folder.path(), outputs);
    ASSERT_TRUE(status.made()) << status.reason();
    EXPECT_EQ(FilesIn(folder.path()), FilesOf(outputs));
    for (const std::string& file : FilesBelow(folder.path()))
        EXPECT_EQ(ModeOf(Path(file)), NewFileMode()) << file;
}

// A create from fewer cards than the one before: the pages beyond the new last one go;
// what the author put into the tree stays, links and folders included.
TEST_F(OutputWriterTest, TheTreeHoldsThisCreatesFilesAndTheAuthorsOwn) {
    ASSERT_TRUE(WriteOutputs(folder.path(), SetOf(14, "one")).made());
    const std::map<std::string, std::string> authors = {
        {"epub/notes.txt", "my notes"},
        {"epub/OEBPS/set_notes.html", "not a page of the builder's"},
        {"epub/OEBPS/extra/set_0001.html", "in a folder of the author's"},
        {"epub/META-INF/com.example.display-options.xml", "options"},
    };
    for (const auto& [path, bytes] : authors) {
        MakeFolders(fs::path(Path(path)).parent_path());
        WriteBytes(Path(path), bytes);
    }
    ASSERT_EQ(symlink("../notes.txt", Path("epub/OEBPS/notes-link").c_str()), 0);
    MakeFolders(Path("epub/empty"));

    const OutputSet fewer = SetOf(5, "two");
    const Result<> status = WriteOutputs(folder.path(), fewer);
    ASSERT_TRUE(status.made()) << status.reason();

    std::map<std::string, std::string> expected = FilesOf(fewer);
    expected.insert(authors.begin(), authors.end());
    expected["epub/OEBPS/notes-link"] = "my notes";
    EXPECT_EQ(FilesIn(folder.path()), expected);
    EXPECT_EQ(fs::read_symlink(Path("epub/OEBPS/notes-link")), "../notes.txt");
    EXPECT_TRUE(fs::is_directory(Path("epub/empty")));
}

// Each output keeps the permissions of the one it replaces, the tree's files and folders
// too; as root, its owner and group as well.
TEST_F(OutputWriterTest, EveryOutputKeepsThePermissionsOfTheOneItReplaces) {
    ASSERT_TRUE(WriteOutputs(folder.path(), SetOf(2, "one")).made());
    const struct {
        const char* path;
        mode_t mode;
    } kept[] = {
        {"e_set.sqa", 0600},     {"set.epub", 0640},
        {"set.html", 0444},      {"epub", 0750},
        {"epub/OEBPS", 0700},    {"epub/OEBPS/set_0002.html", 0600},
        {"epub/mimetype", 0604}, {"epub/META-INF/container.xml", 0755},
    };
    for (const auto& row : kept)
        ASSERT_EQ(chmod(Path(row.path).c_str(), row.mode), 0) << row.path;
    const bool root = geteuid() == 0;
    if (root) {
        ASSERT_EQ(chown(Path("e_set.sqa").c_str(), 1234, 5678), 0);
    }

    const Result<> status = WriteOutputs(folder.path(), SetOf(2, "two"));
    ASSERT_TRUE(status.made()) << status.reason();
    for (const auto& row : kept)
        EXPECT_EQ(ModeOf(Path(row.path)), row.mode) << row.path;
    EXPECT_EQ(ModeOf(Path("epub/OEBPS/set_0001.html")), NewFileMode());
    EXPECT_EQ(ReadBytes(Path("e_set.sqa")), "quiz two");
    if (root) {
        struct stat status {};
        ASSERT_EQ(stat(Path("e_set.sqa").c_str(), &status), 0);
        EXPECT_EQ(status.st_uid, 1234u);
        EXPECT_EQ(status.st_gid, 5678u);
    }
}

// A replace that fails, for whichever output and for whichever reason, leaves every
// earlier output as it was, byte for byte and with its permissions, and nothing of the
// failed write beside them.
TEST_F(OutputWriterTest, AFailedReplaceKeepsTheEarlierSet) {
    enum class Fault { kDiskFull, kFolderInTheWay, kFileInTheWay, kLink, kPipe, kDevice };
    struct Row {
        std::string output;  // the one that cannot be written
        Fault fault;
        std::string message;
    };
    std::vector<Row> rows = {
        {"e_set.sqa", Fault::kDiskFull, "Cannot write \"{}/e_set.sqa\": File too large."},
        {"set.html", Fault::kDiskFull, "Cannot write \"{}/set.html\": File too large."},
        {"set.epub", Fault::kDiskFull, "Cannot write \"{}/set.epub\": File too large."},
        {"OEBPS/set_0002.html", Fault::kDiskFull,
         "Cannot write \"{}/epub/OEBPS/set_0002.html\": File too large."},
        {"e_set.sqa", Fault::kFolderInTheWay, "Cannot write \"{}/e_set.sqa\": Is a directory."},
        {"set.epub", Fault::kFolderInTheWay, "Cannot write \"{}/set.epub\": Is a directory."},
        {"epub", Fault::kFileInTheWay, "Cannot make the folder \"{}/epub\": Not a directory."},
    };
    // A link, a named pipe or a device in the place of every output.
    for (const std::string output : {"e_set.sqa", "set.html", "set.epub"}) {
        const std::string file = "Cannot write \"{}/" + output + "\": ";
        rows.push_back({output, Fault::kLink,
                        file + "it is a link, and no output is written through a link."});
        rows.push_back({output, Fault::kPipe, file + "it is a named pipe, not a file."});
        rows.push_back({output, Fault::kDevice, file + "it is a device, not a file."});
    }
    const std::string tree = "Cannot make the folder \"{}/epub\": ";
    rows.push_back(
        {"epub", Fault::kLink,
         tree + "it is a link, and the builder follows no link out of the quiz folder."});
    rows.push_back({"epub", Fault::kPipe, tree + "it is a named pipe, not a folder."});
    rows.push_back({"epub", Fault::kDevice, tree + "it is a device, not a folder."});
    ScratchFolder outside;
    MakeFolders(outside / "home");
    WriteBytes(outside / "home/secret", "outside");
    for (const auto& row : rows) {
        if (row.fault == Fault::kDevice && geteuid() != 0)
            continue;  // only root makes a device
        SCOPED_TRACE(row.output);
        ScratchFolder source;
        ASSERT_TRUE(WriteOutputs(source.path(), SetOf(3, "one")).made());
        ASSERT_EQ(chmod((source / "e_set.sqa").c_str(), 0600), 0);
        OutputSet next = SetOf(2, "two");
        if (row.fault == Fault::kDiskFull) {
            for (auto* list : {&next.files, &next.tree}) {
                for (OutputFile& file : *list) {
                    if (file.name == row.output)
                        file.bytes = std::string(64 * 1024, 'x');
                }
            }
        } else {
            fs::remove_all(source / row.output);
            const std::string place = source / row.output;
            if (row.fault == Fault::kFolderInTheWay)
                MakeFolders(place + "/inside");
            else if (row.fault == Fault::kFileInTheWay)
                WriteBytes(place, "not a folder");
            else if (row.fault == Fault::kLink)
                ASSERT_EQ(
                    symlink((outside / (row.output == "epub" ? "home" : "home/secret")).c_str(),
                            place.c_str()),
                    0);
            else if (row.fault == Fault::kPipe)
                ASSERT_EQ(mkfifo(place.c_str(), 0644), 0);
            else
                ASSERT_EQ(mknod(place.c_str(), S_IFCHR | 0644, makedev(1, 3)), 0);
        }
        const auto before = Snapshot(source.path());

        Result<> status = Result<>::Made();
        {
            const FileSizeLimit limit(row.fault == Fault::kDiskFull ? 32 * 1024 : RLIM_INFINITY);
            status = WriteOutputs(source.path(), next);
        }
        EXPECT_FALSE(status.made());
        std::string message = row.message;
        message.replace(message.find("{}"), 2, source.path());
        EXPECT_EQ(status.reason(), message);
        EXPECT_EQ(Snapshot(source.path()), before);
        EXPECT_EQ(FilesIn(outside.path()),
                  (std::map<std::string, std::string>{{"home/secret", "outside"}}));
    }
}

TEST_F(OutputWriterTest, ASourceFolderThatIsNotThereIsAFailure) {
    const Result<> status = WriteOutputs(Path("gone"), SetOf(1, "one"));
    EXPECT_FALSE(status.made());
    EXPECT_EQ(status.reason(),
              "Cannot write into \"" + Path("gone") + "\": No such file or directory.");
}

// What killed creates left goes with the next create; the work of one that still runs
// stays. A tree that a create without the exchange had set aside goes back in place
// first, so that the author's notes in it come along.
TEST_F(OutputWriterTest, TheNextCreateClearsWhatAKilledOneLeft) {
    const pid_t ended = EndedProcess();
    const pid_t running = getppid();
    WriteBytes(Path(NameOf(".zandel-unfinished-PID-0.tmp", ended)), "half a page");
    MakeFolders(Path(NameOf(".zandel-unfinished-PID-3.tree", ended)) + "/OEBPS");
    WriteBytes(Path(NameOf(".zandel-unfinished-PID-3.tree", ended)) + "/OEBPS/set_0001.html",
               "half");
    MakeFolders(Path(NameOf(".zandel-earlier-PID-0.tree", ended)) + "/OEBPS");
    WriteBytes(Path(NameOf(".zandel-earlier-PID-0.tree", ended)) + "/notes.txt", "my notes");
    const std::vector<std::string> kept = {
        NameOf(".zandel-unfinished-PID-0.tmp", running),
        NameOf(".zandel-unfinished-PID-1.tree", running),
        ".zandel-unfinished-notes.tmp",
        ".zandel-unfinished-12-x.tmp",
        "x.tmp",
        "set.html.tmp",
    };
    for (const std::string& name : kept)
        WriteBytes(Path(name), "kept");

    const OutputSet outputs = SetOf(1, "one");
    ASSERT_TRUE(WriteOutputs(folder.path(), outputs).made());
    std::map<std::string, std::string> expected = FilesOf(outputs);
    expected["epub/notes.txt"] = "my notes";
    for (const std::string& name : kept)
        expected[name] = "kept";
    EXPECT_EQ(FilesIn(folder.path()), expected);
    for (const auto& entry : fs::directory_iterator(folder.path()))
        EXPECT_TRUE(entry.is_regular_file() || entry.path().filename() == "epub") << entry.path();
}

// Under the names of a killed create's work, what the builder cannot have made: a link to
// a folder outside, a named pipe. The clean-up leaves them where they are (the link never
// becomes the tree) and a create refuses, naming the entry.
TEST_F(OutputWriterTest, ALeftoverThatTheBuilderCannotHaveMadeIsLeftAlone) {
    const pid_t ended = EndedProcess();
    ScratchFolder outside;
    WriteBytes(outside / "secret", "outside");
    const std::string link = NameOf(".zandel-earlier-PID-0.tree", ended);
    const std::string pipe = NameOf(".zandel-unfinished-PID-1.tmp", ended);
    ASSERT_EQ(symlink(outside.path().c_str(), Path(link).c_str()), 0);
    ASSERT_EQ(mkfifo(Path(pipe).c_str(), 0644), 0);
    const auto before = Snapshot(folder.path());

    EXPECT_EQ(RemoveAbandonedTemporaries(folder.path()), 0);
    EXPECT_EQ(Snapshot(folder.path()), before);
    const Result<> status = WriteOutputs(folder.path(), SetOf(1, "one"));
    EXPECT_FALSE(status.made());
    EXPECT_NE(status.reason().find("/.zandel-"), std::string::npos) << status.reason();
    EXPECT_NE(status.reason().find("the builder leaves it alone"), std::string::npos)
        << status.reason();
    EXPECT_EQ(Snapshot(folder.path()), before);
    EXPECT_EQ(FilesBelow(outside.path()), std::vector<std::string>{"secret"});
}

// The replace itself: the new bytes under the old name, with the old file's permissions
// (a new file's when there was none), and on failure the old file untouched and nothing
// left beside it.
TEST(ReplaceFileWholeTest, ReplacesWholeKeepingPermissionsOrNotAtAll) {
    const struct {
        const char* name;
        int earlierMode;  // -1: no earlier file
    } rows[] = {{"new file", -1},
                {"private", 0600},
                {"read-only", 0444},
                {"group", 0640},
                {"set-group-id", 02755}};
    for (const auto& row : rows) {
        ScratchFolder folder;
        const std::string path = folder / "e_set.sqa";
        if (row.earlierMode >= 0) {
            WriteBytes(path, std::string(5000, 'o'));
            ASSERT_EQ(chmod(path.c_str(), static_cast<mode_t>(row.earlierMode)), 0);
        }
        const Result<> status = ReplaceFileWhole(path, "new bytes");
        ASSERT_TRUE(status.made()) << row.name << ": " << status.reason();
        EXPECT_EQ(ReadBytes(path), "new bytes") << row.name;
        EXPECT_EQ(ModeOf(path), row.earlierMode >= 0 ? row.earlierMode : NewFileMode()) << row.name;
        EXPECT_EQ(FilesBelow(folder.path()), std::vector<std::string>{"e_set.sqa"}) << row.name;
    }

    ScratchFolder folder;
    const std::string path = folder / "e_set.sqa";
    WriteBytes(path, "earlier");
    ASSERT_EQ(chmod(path.c_str(), 0600), 0);
    Result<> status = Result<>::Made();
    {
        const FileSizeLimit limit(16);
        status = ReplaceFileWhole(path, std::string(100, 'x'));
    }
    EXPECT_FALSE(status.made());
    EXPECT_EQ(status.reason(), "Cannot write \"" + path + "\": File too large.");
    EXPECT_EQ(ReadBytes(path), "earlier");
    EXPECT_EQ(ModeOf(path), 0600u);
    EXPECT_EQ(FilesBelow(folder.path()), std::vector<std::string>{"e_set.sqa"});
}

// The file systems that the write stage meets: with the exchange, and without it (the
// kernel's three answers), with and without links, telling a read from the page cache
// (ext4) or not (tmpfs). They are played, not looked for: every test meets each kind,
// whatever the file system of its scratch folders.
struct FileSystemKind {
    const char* name;
    int renameFlagError;
    int linkError;
    int cachedReadError;
};
constexpr FileSystemKind kFileSystems[] = {
    {"with the exchange", 0, 0, 0},
    {"without the exchange (EINVAL)", EINVAL, 0, 0},
    {"without the exchange (ENOSYS) or links", ENOSYS, EPERM, 0},
    {"without the exchange (EOPNOTSUPP) or links", EOPNOTSUPP, EOPNOTSUPP, 0},
    {"with the exchange, telling no read from the page cache (tmpfs)", 0, 0, EOPNOTSUPP},
};

// An earlier set with the author's own files in its tree: a note and a link.
std::map<std::string, std::string> EarlierSetWithAuthorsFiles(const std::string& folder) {
    EXPECT_TRUE(WriteOutputs(folder, SetOf(3, "one"), FaultySystemCalls()).made());
    WriteBytes(folder + "/epub/OEBPS/notes.txt", "my notes");
    EXPECT_EQ(symlink("notes.txt", (folder + "/epub/OEBPS/notes-link").c_str()), 0);
    EXPECT_EQ(chmod((folder + "/e_set.sqa").c_str(), 0600), 0);
    // FilesIn reads a link's target.
    return {{"epub/OEBPS/notes.txt", "my notes"}, {"epub/OEBPS/notes-link", "my notes"}};
}

std::map<std::string, std::string> WithAuthorsFiles(const OutputSet& outputs,
                                                    const std::map<std::string, std::string>& own) {
    std::map<std::string, std::string> files = FilesOf(outputs);
    files.insert(own.begin(), own.end());
    return files;
}

bool HoldsLeftovers(const std::string& folder) {
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().filename().string().starts_with(".zandel-"))
            return true;
    }
    return false;
}

// Every system call of placing a set of outputs, failing in turn, on every kind of file
// system: what stands afterwards is the earlier set whole or the new set whole, with the
// author's files; a failure names the file; the next create leaves nothing behind.
TEST(WriteFaultsTest, AFailureAtAnyStepLeavesOneWholeSetAndTheAuthorsFiles) {
    constexpr Call kCalls[] = {Call::kOpen,   Call::kWrite,   Call::kFsync,     Call::kRename,
                               Call::kLink,   Call::kSymlink, Call::kUnlink,    Call::kMkdir,
                               Call::kFchmod, Call::kFlock,   Call::kReadCached};
    const OutputSet next = SetOf(2, "two");
    const OutputSet third = SetOf(4, "three");
    for (const FileSystemKind& kind : kFileSystems) {
        SCOPED_TRACE(kind.name);
        std::map<Call, int> counts;
        {
            ScratchFolder clean;
            EarlierSetWithAuthorsFiles(clean.path());
            FaultySystemCalls calls;
            calls.renameFlagError = kind.renameFlagError;
            calls.linkError = kind.linkError;
            calls.cachedReadError = kind.cachedReadError;
            ASSERT_TRUE(WriteOutputs(clean.path(), next, calls).made());
            for (const Call call : kCalls)
                counts[call] = calls.CountOf(call);
        }
        EXPECT_GT(counts[Call::kRename], 3);
        for (const Call call : kCalls) {
            for (int index = 0; index < counts[call]; ++index) {
                SCOPED_TRACE("call " + std::to_string(static_cast<int>(call)) + " #" +
                             std::to_string(index));
                ScratchFolder source;
                const auto own = EarlierSetWithAuthorsFiles(source.path());
                const auto earlier = FilesIn(source.path());
                FaultySystemCalls calls;
                calls.renameFlagError = kind.renameFlagError;
                calls.linkError = kind.linkError;
                calls.cachedReadError = kind.cachedReadError;
                calls.FailAt(call, index, EIO);
                const Result<> status = WriteOutputs(source.path(), next, calls);

                std::map<std::string, std::string> standing;
                for (const auto& [name, bytes] : FilesIn(source.path())) {
                    if (!name.starts_with(".zandel-"))
                        standing[name] = bytes;
                }
                const bool earlierStands = standing == earlier;
                const bool nextStands = standing == WithAuthorsFiles(next, own);
                EXPECT_TRUE(earlierStands || nextStands) << status.reason();
                if (!status.made()) {
                    EXPECT_TRUE(earlierStands);
                    EXPECT_NE(status.reason().find(source.path() + "/"), std::string::npos)
                        << status.reason();
                    EXPECT_NE(status.reason().find("Input/output error"), std::string::npos)
                        << status.reason();
                }
                const Result<> after = WriteOutputs(source.path(), third, FaultySystemCalls());
                ASSERT_TRUE(after.made()) << after.reason();
                EXPECT_EQ(FilesIn(source.path()), WithAuthorsFiles(third, own));
                EXPECT_FALSE(HoldsLeftovers(source.path()));
                EXPECT_EQ(fs::read_symlink(source / "epub/OEBPS/notes-link"), "notes.txt");
            }
        }
    }
}

// The order that makes a power cut harmless: each file on the disk before its rename, the
// renames on the disk before the earlier outputs go.
TEST(WriteFaultsTest, EachOutputReachesTheDiskBeforeItsRenameAndTheEarlierGoesLast) {
    for (const FileSystemKind& kind : kFileSystems) {
        SCOPED_TRACE(kind.name);
        ScratchFolder source;
        ASSERT_TRUE(WriteOutputs(source.path(), SetOf(2, "one")).made());
        FaultySystemCalls calls;
        calls.renameFlagError = kind.renameFlagError;
        calls.linkError = kind.linkError;
        calls.cachedReadError = kind.cachedReadError;
        ASSERT_TRUE(WriteOutputs(source.path(), SetOf(2, "two"), calls).made());
        const std::vector<RecordedCall>& record = calls.record();
        const auto first = [&](auto match) {
            const auto found = std::find_if(record.begin(), record.end(), match);
            EXPECT_NE(found, record.end());
            return found - record.begin();
        };
        const auto last = [&](auto match) {
            const auto found = std::find_if(record.rbegin(), record.rend(), match);
            EXPECT_NE(found, record.rend());
            return record.rend() - found - 1;
        };
        const auto lastPlacing = last([](const RecordedCall& c) {
            return c.call == Call::kRename && (c.to == "epub" || c.to == "e_set.sqa" ||
                                               c.to == "set.html" || c.to == "set.epub");
        });
        const auto folderSync =
            first([](const RecordedCall& c) { return c.call == Call::kFsync && c.name.empty(); });
        EXPECT_GT(folderSync, lastPlacing);
        for (const char* output : {"e_set.sqa", "set.epub", "epub"}) {
            SCOPED_TRACE(output);
            const std::string target = output;
            const auto placing = last(
                [&](const RecordedCall& c) { return c.call == Call::kRename && c.to == target; });
            const std::string staged = record[placing].name;
            const std::string writtenFile = target == "epub" ? "OEBPS/set.opf" : staged;
            const auto written = last([&](const RecordedCall& c) {
                return c.call == Call::kWrite && c.name == writtenFile;
            });
            EXPECT_LT(written, placing);
            if (target != "epub") {
                const auto synced = first([&](const RecordedCall& c) {
                    return c.call == Call::kFsync && c.name == staged;
                });
                EXPECT_LT(written, synced);
                EXPECT_LT(synced, placing);
            }
            // The earlier output goes after the folder's sync.
            const auto removed =
                last([](const RecordedCall& c) { return c.call == Call::kUnlink; });
            EXPECT_GT(removed, folderSync);
        }
    }
}

// The write that must not replace: a file that is there stays, on every file system.
TEST(WriteFaultsTest, ANewFileWholeNeverReplacesAFileThatIsThere) {
    for (const FileSystemKind& kind : kFileSystems) {
        for (const bool taken : {false, true}) {
            SCOPED_TRACE(std::string(kind.name) + (taken ? ", taken" : ", free"));
            ScratchFolder folder;
            const std::string path = folder / "deck.txt";
            if (taken)
                WriteBytes(path, "earlier");
            FaultySystemCalls calls;
            calls.renameFlagError = kind.renameFlagError;
            calls.linkError = kind.linkError;
            calls.cachedReadError = kind.cachedReadError;
            const Result<> status = WriteNewFileWhole(path, "new bytes", calls);
            EXPECT_EQ(status.made(), !taken) << status.reason();
            EXPECT_EQ(ReadBytes(path), taken ? "earlier" : "new bytes");
            if (taken)
                EXPECT_EQ(status.reason(), "Cannot write \"" + path + "\": File exists.");
            EXPECT_EQ(FilesBelow(folder.path()), std::vector<std::string>{"deck.txt"});
        }
    }
}

// A replace keeps the group of the file it replaces, when only the group differs.
TEST(WriteFaultsTest, AReplaceKeepsAGroupThatDiffersAlone) {
    if (geteuid() != 0)
        GTEST_SKIP() << "only root can give a file a group it is not in";
    ScratchFolder source;
    ASSERT_TRUE(WriteOutputs(source.path(), SetOf(1, "one")).made());
    const gid_t group = getegid() + 4321;
    for (const char* output : {"e_set.sqa", "set.html", "epub/OEBPS/set.opf", "epub/OEBPS"})
        ASSERT_EQ(lchown((source / output).c_str(), geteuid(), group), 0) << output;
    WriteBytes(source / "loose.txt", "x");
    ASSERT_EQ(chown((source / "loose.txt").c_str(), geteuid(), group), 0);

    ASSERT_TRUE(WriteOutputs(source.path(), SetOf(1, "two")).made());
    ASSERT_TRUE(ReplaceFileWhole(source / "loose.txt", "y").made());
    for (const char* output :
         {"e_set.sqa", "set.html", "epub/OEBPS/set.opf", "epub/OEBPS", "loose.txt"}) {
        struct stat status {};
        ASSERT_EQ(lstat((source / output).c_str(), &status), 0);
        EXPECT_EQ(status.st_gid, group) << output;
        EXPECT_EQ(status.st_uid, geteuid()) << output;
    }
}

// The unfinished work of a create that runs as another user (kill answers EPERM) stays,
// whatever its kind; so does an entry of such a name that the builder cannot have made.
TEST(WriteFaultsTest, TheUnfinishedWorkOfAnotherUsersCreateStays) {
    ScratchFolder source;
    const pid_t other = EndedProcess();
    const std::vector<std::string> theirs = {
        NameOf(".zandel-unfinished-PID-0.tmp", other),
        NameOf(".zandel-unfinished-PID-1.tree", other) + "/page",
        NameOf(".zandel-earlier-PID-0.tree", other) + "/notes.txt",
    };
    for (const std::string& name : theirs) {
        MakeFolders(fs::path(source / name).parent_path());
        WriteBytes(source / name, "theirs");
    }
    FaultySystemCalls calls;
    calls.othersProcesses = {other};
    const OutputSet outputs = SetOf(1, "one");
    ASSERT_TRUE(WriteOutputs(source.path(), outputs, calls).made());
    std::map<std::string, std::string> expected = FilesOf(outputs);
    for (const std::string& name : theirs)
        expected[name] = "theirs";
    EXPECT_EQ(FilesIn(source.path()), expected);
}

// Two creates of one folder at once, the first slowed just before its tree goes in place,
// where the earlier tree is away on a file system without the exchange: the second waits,
// both end well, and the author's files are in the tree.
TEST(WriteFaultsTest, OverlappingCreatesBothEndWellAndKeepTheAuthorsFiles) {
    for (const FileSystemKind& kind : kFileSystems) {
        SCOPED_TRACE(kind.name);
        ScratchFolder source;
        const auto own = EarlierSetWithAuthorsFiles(source.path());
        const auto create = [&](const OutputSet& outputs, int pause) {
            const pid_t child = fork();
            if (child == 0) {
                FaultySystemCalls calls;
                calls.renameFlagError = kind.renameFlagError;
                calls.linkError = kind.linkError;
                calls.cachedReadError = kind.cachedReadError;
                calls.pauseBeforeRenameTo = "epub";
                calls.pauseMilliseconds = pause;
                const Result<> status = WriteOutputs(source.path(), outputs, calls);
                if (!status.made())
                    (void)!write(2, status.reason().data(), status.reason().size());
                _exit(status.made() ? 0 : 1);
            }
            return child;
        };
        const OutputSet second = SetOf(2, "second");
        const pid_t first = create(SetOf(5, "first"), 300);
        usleep(100 * 1000);
        const pid_t later = create(second, 0);
        for (const pid_t child : {first, later}) {
            int status = 0;
            ASSERT_EQ(waitpid(child, &status, 0), child);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
        EXPECT_EQ(FilesIn(source.path()), WithAuthorsFiles(second, own));
        EXPECT_FALSE(HoldsLeftovers(source.path()));
    }
}

// A repeated create keeps each file of the tree whose bytes stay the same as the file it
// was: no file is made and none removed for it. A page that changed, or one that has a
// second name outside the folder, is written anew; without links, or where the file system
// cannot tell what the page cache holds, every page is, and the file system is asked once.
// A page that is not in the cache is written anew, and the next one is asked all the same.
TEST(WriteReuseTest, ARepeatedCreateKeepsTheFilesWhoseBytesStayTheSame) {
    const auto statusOf = [](const std::string& path) {
        struct stat status {};
        EXPECT_EQ(lstat(path.c_str(), &status), 0) << path;
        return status;
    };
    std::vector<FileSystemKind> kinds(std::begin(kFileSystems), std::end(kFileSystems));
    kinds.push_back({"with the exchange, no page in the page cache (EAGAIN)", 0, 0, EAGAIN});
    // The pages of the same size as before, with no other name: those a create asks about.
    const std::set<std::string> sameSize = {"mimetype", "META-INF/container.xml", "OEBPS/set.html",
                                            "OEBPS/set_0003.html", "OEBPS/set.opf"};
    for (const FileSystemKind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        ScratchFolder source;
        ScratchFolder outside;
        const bool keeps = kind.linkError == 0 && kind.cachedReadError == 0;
        ASSERT_TRUE(WriteOutputs(source.path(), SetOf(3, "one")).made());
        const std::string tree = source / "epub";
        std::map<std::string, ino_t> before;
        for (const std::string& file : FilesBelow(tree))
            before[file] = statusOf(tree + "/" + file).st_ino;
        const std::string twin = outside / "twin.html";
        ASSERT_EQ(link((tree + "/OEBPS/set_0001.html").c_str(), twin.c_str()), 0);

        OutputSet next = SetOf(3, "one");
        // One page longer, one of the same length with other bytes.
        for (OutputFile& file : next.tree) {
            if (file.name == "OEBPS/set_0002.html")
                file.bytes = "card page 2 changed";
            if (file.name == "OEBPS/set_0003.html")
                file.bytes = "card page 3 ONE";
        }
        FaultySystemCalls calls;
        calls.renameFlagError = kind.renameFlagError;
        calls.linkError = kind.linkError;
        calls.cachedReadError = kind.cachedReadError;
        const Result<> status = WriteOutputs(source.path(), next, calls);
        ASSERT_TRUE(status.made()) << status.reason();
        EXPECT_EQ(FilesIn(source.path()), FilesOf(next));
        EXPECT_FALSE(HoldsLeftovers(source.path()));
        for (const auto& [file, inode] : before) {
            SCOPED_TRACE(file);
            const struct stat now = statusOf(tree + "/" + file);
            const bool rewritten = file == "OEBPS/set_0001.html" || file == "OEBPS/set_0002.html" ||
                                   file == "OEBPS/set_0003.html";
            EXPECT_EQ(now.st_ino == inode, keeps && !rewritten);
            EXPECT_EQ(now.st_nlink, 1u);
        }
        EXPECT_EQ(ReadBytes(twin), "card page 1 one");
        EXPECT_EQ(statusOf(twin).st_nlink, 1u);

        std::vector<std::string> asked;
        for (const RecordedCall& c : calls.record()) {
            if (c.call == Call::kReadCached && (asked.empty() || asked.back() != c.name))
                asked.push_back(c.name);
        }
        // A file system that refuses the first second name for a page of the tree, or
        // cannot tell a cached read for the first page, is not asked again.
        const auto pageLinks = std::count_if(
            calls.record().begin(), calls.record().end(),
            [](const RecordedCall& c) { return c.call == Call::kLink && c.name == c.to; });
        if (kind.linkError != 0) {
            EXPECT_EQ(pageLinks, 1);
            EXPECT_EQ(asked, std::vector<std::string>{"mimetype"});
        } else if (kind.cachedReadError == EOPNOTSUPP) {
            EXPECT_EQ(pageLinks, 0);
            EXPECT_EQ(calls.CountOf(Call::kReadCached), 1);
        } else {
            EXPECT_EQ(std::set<std::string>(asked.begin(), asked.end()), sameSize);
            EXPECT_EQ(asked.size(), sameSize.size());
            EXPECT_EQ(pageLinks, keeps ? 4 : 0);
        }
    }
}

}  // namespace
