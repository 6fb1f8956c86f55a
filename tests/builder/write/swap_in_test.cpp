/*
 * Drives PutInPlace over a table of cases that vary in the kind of output, in whether an earlier
 * one is there and in which system calls fail. Each case ends either with TakeBack or with
 * RemoveEarlier, and both work from the Placement that was handed to PutInPlace. The checks read
 * the scratch folder itself, so a case passes on what is left on disk.
 */
#include "builder/write/swap_in.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/file_descriptor.h"
#include "tests/builder/builder_test_support.h"
#include "tests/builder/faulty_system_calls.h"

using platform::FileDescriptor;

namespace {

// Putting in place, with the file system's exchange and with the renames that stand in
// for it elsewhere: the new output takes the place, can be taken back until the end, and
// the earlier output goes only when asked.
TEST(SwapInTest, PutsInPlaceTakesBackAndRemovesTheEarlier) {
    const struct {
        const char* name;
        bool folderOutput;
        bool earlier;
        int renameFlagError;  // 0: the file system has the exchange
        int linkError;        // 0: it has links
    } rows[] = {
        {"file over file, exchanged", false, true, 0, 0},
        {"file over file, without exchange", false, true, EINVAL, 0},
        {"file over file, without exchange or links", false, true, EOPNOTSUPP, EPERM},
        {"new file", false, false, 0, 0},
        {"new file, without the rename that replaces nothing", false, false, ENOSYS, 0},
        {"folder over folder, exchanged", true, true, 0, 0},
        {"folder over folder, without exchange", true, true, EINVAL, 0},
        {"folder over folder, without exchange (ENOSYS)", true, true, ENOSYS, EPERM},
        {"new folder", true, false, EINVAL, 0},
    };
    // A folder output is one file, page, inside the folder, so a short mark tells the new output
    // from the earlier one for both kinds.
    const auto make = [](const std::string& path, bool isFolder, const std::string& mark) {
        if (isFolder) {
            MakeFolders(path);
            WriteBytes(path + "/page", mark);
        } else {
            WriteBytes(path, mark);
        }
    };
    const auto contents = [](const std::string& path, bool isFolder) {
        return ReadBytes(isFolder ? path + "/page" : path);
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The two endings exclude each other, so each row runs once with either, in a scratch
        // folder of its own.
        for (const bool takeBack : {false, true}) {
            ScratchFolder scratch;
            const FileDescriptor folder(open(scratch.path().c_str(), O_RDONLY | O_DIRECTORY));
            make(scratch / "staged", row.folderOutput, "new");
            if (row.earlier)
                make(scratch / "target", row.folderOutput, "earlier");
            FaultySystemCalls calls;
            // The errors reach the code through calls: EINVAL here with 0 for links is a row
            // without the exchange where links still work.
            calls.renameFlagError = row.renameFlagError;
            calls.linkError = row.linkError;
            Placement placement;
            const Result<> status =
                PutInPlace(folder.get(), scratch.path(), "staged", "target", placement, calls);
            ASSERT_TRUE(status.made()) << status.reason();
            EXPECT_EQ(contents(scratch / "target", row.folderOutput), "new");
            if (takeBack) {
                TakeBack(folder.get(), placement, calls);
                if (row.earlier)
                    EXPECT_EQ(contents(scratch / "target", row.folderOutput), "earlier");
                else
                    EXPECT_FALSE(PathExists(scratch / "target"));
            } else {
                RemoveEarlier(folder.get(), placement, calls);
                EXPECT_EQ(contents(scratch / "target", row.folderOutput), "new");
                // The whole listing is compared, so a leftover staged or earlier output fails the
                // row; a folder row must leave just target/page.
                const std::vector<std::string> left = {row.folderOutput ? "target/page" : "target"};
                EXPECT_EQ(FilesBelow(scratch.path()), left);
            }
        }
    }
}

}  // namespace
