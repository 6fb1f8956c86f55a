#include "builder/archive/zip_writer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/builder/book_reading.h"
#include "tests/support/file_bytes.h"
#include "tests/support/scratch_folder.h"

namespace {

// Without the 64-bit extension a ZIP archive counts its entries in 16 bits: the last
// count that fits is written, the next is refused rather than wrapped.
TEST(ZipArchiveTest, HoldsEntriesUpToTheCountItsDirectoryCanSay) {
    const struct {
        std::size_t entries;
        bool made;
    } rows[] = {{65535, true}, {65536, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.entries);
        std::vector<ZipEntry> entries(row.entries);
        for (std::size_t i = 0; i < entries.size(); ++i)
            entries[i].name = std::to_string(i);
        const Result<std::string> archive = ZipWriter(entries, kEarliestZipTime);
        EXPECT_EQ(archive.made(), row.made) << archive.reason();
        EXPECT_EQ(archive.reason().empty(), row.made);
        if (!row.made)
            continue;
        const ScratchFolder folder;
        WriteBytes(folder / "a.zip", archive.value());
        EXPECT_EQ(ReadArchive(folder / "a.zip").size(), row.entries);
    }
}

// What a reader gets back: each entry's bytes, stored where asked or where deflate does not
// make it smaller, deflated otherwise; names beyond ASCII as UTF-8.
TEST(ZipArchiveTest, EveryEntryReadsBackAsWritten) {
    const std::vector<ZipEntry> entries = {
        {"mimetype", "application/epub+zip", true},
        {"OEBPS/page.xhtml", std::string(4000, 'a') + "<p>b</p>", false},
        {"OEBPS/\xC3\xBC"
         "bung.xhtml",
         "x", false},
        {"empty", "", false},
    };
    const Result<std::string> made = ZipWriter(entries, 1700000000);
    ASSERT_TRUE(made) << made.reason();
    const std::string& archive = made.value();
    EXPECT_EQ(archive.substr(30, 8), "mimetype");  // first and stored, as a book needs
    const ScratchFolder folder;
    WriteBytes(folder / "a.zip", archive);
    const std::vector<ArchiveEntry> read = ReadArchive(folder / "a.zip");
    ASSERT_EQ(read.size(), entries.size());
    const int methods[] = {0, 8, 0, 0};
    for (std::size_t i = 0; i < read.size(); ++i) {
        EXPECT_EQ(read[i].name, entries[i].name);
        EXPECT_EQ(read[i].bytes, entries[i].bytes) << entries[i].name;
        EXPECT_EQ(read[i].method, methods[i]) << entries[i].name;
    }
}

}  // namespace
