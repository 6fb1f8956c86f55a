// Folder names that mean something in a URL, through zandel-cli: every link of the tree
// and of the packaged book leads to a file that is there, and every XML file parses.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tests/builder/book_reading.h"
#include "tests/builder/builder_test_support.h"
#include "tests/builder/cli_runner.h"

namespace fs = std::filesystem;

namespace {

bool IsXmlFile(const std::string& name) {
    for (const char* ending : {".xml", ".html", ".ncx", ".opf", ".xpgt", ".xhtml"}) {
        const std::string end = ending;
        if (name.size() >= end.size() &&
            name.compare(name.size() - end.size(), end.size(), end) == 0)
            return true;
    }
    return false;
}

// Links are relative to the file that holds them; container.xml's to the book's root.
std::string LinkBase(const std::string& file) {
    if (fs::path(file).filename() == "container.xml")
        return "";
    const std::string folder = fs::path(file).parent_path().string();
    return folder.empty() ? "" : folder + "/";
}

TEST(EpubLinksTest, EveryLinkFindsItsFileWhateverTheFolderName) {
    const std::string sources = TestDataPath("sources/vocab");
    for (const char* name : {"C# basics", "100% sure", "what?", "Q&A <x>", "50%23 #1?a=b"}) {
        SCOPED_TRACE(name);
        ScratchFolder scratch;
        const std::string folder = scratch / name;
        fs::copy(sources, folder, fs::copy_options::recursive);
        const CliRun run = RunCli({folder}, "");
        ASSERT_EQ(run.exitStatus, 0) << run.err;

        // The tree on disk: file names keep the folder name as it is.
        const std::string tree = folder + "/epub";
        int treeLinks = 0;
        for (const std::string& file : FilesBelow(tree)) {
            if (!IsXmlFile(file))
                continue;
            const std::string bytes = ReadBytes(tree + "/" + file);
            EXPECT_TRUE(IsWellFormedXml(bytes)) << file;
            for (const std::string& link : LinkTargets(bytes)) {
                EXPECT_TRUE(PathExists(tree + "/" + LinkBase(file) + FileOfLink(link)))
                    << file << ": " << link;
                ++treeLinks;
            }
        }
        // contents page 1 + NCX 2 + OPF 4 + container 1, for 6 cards in one section
        EXPECT_GE(treeLinks, 8 + 7);
        EXPECT_TRUE(PathExists(tree + "/OEBPS/" + name + "_0001.html"));

        // The packaged book: links between its entries.
        const std::vector<ArchiveEntry> entries = ReadArchive(folder + "/" + name + ".epub");
        ASSERT_FALSE(entries.empty());
        std::set<std::string> entryNames;
        for (const ArchiveEntry& entry : entries)
            entryNames.insert(entry.name);
        int bookLinks = 0;
        for (const ArchiveEntry& entry : entries) {
            if (!IsXmlFile(entry.name))
                continue;
            EXPECT_TRUE(IsWellFormedXml(entry.bytes)) << entry.name;
            for (const std::string& link : LinkTargets(entry.bytes)) {
                EXPECT_EQ(entryNames.count(LinkBase(entry.name) + FileOfLink(link)), 1u)
                    << entry.name << ": " << link;
                ++bookLinks;
            }
        }
        EXPECT_GE(bookLinks, 8 + 7);
    }
}

}  // namespace
