// The packaged book that every create writes beside the tree.
#include "builder/epub_package.h"

#include <gtest/gtest.h>
#include <utime.h>
#include <zip.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "builder/card_markup.h"
#include "builder/create_command.h"
#include "tests/builder/book_reading.h"
#include "tests/builder/builder_test_support.h"
#include "tests/builder/cli_runner.h"

namespace {

// Sets an environment variable for one test and puts the old value back.
class ScopedVariable {
  public:
    // Keeps the pointer to the name, not a copy, so the name must outlive the object; the tests
    // pass literals. The old value is copied, because the pointer from getenv may become invalid
    // once the variable is changed.
    ScopedVariable(const char* name, const char* value) : name_(name) {
        const char* old = std::getenv(name);
        // Tells a variable that was unset from one that was set to an empty string, so that each
        // is put back as it was.
        hadValue_ = old != nullptr;
        if (hadValue_)
            old_ = old;
        Set(value);
    }
    ~ScopedVariable() { Set(hadValue_ ? old_.c_str() : nullptr); }
    // A null value removes the variable. The constructor and the destructor both go through here.
    void Set(const char* value) const {
        if (value == nullptr)
            unsetenv(name_);
        else
            setenv(name_, value, 1);
        // Makes the C library read TZ again, so a changed zone applies to time conversions from
        // here on.
        tzset();
    }

  private:
    const char* name_;
    bool hadValue_ = false;
    std::string old_;
};

// Question and answer lines take turns, so 25 cards give 50 lines, from q1 and a1 to q25 and a25.
std::vector<std::string> NumberedLines(int cards) {
    std::vector<std::string> lines;
    for (int i = 1; i <= cards; ++i) {
        lines.push_back("q" + std::to_string(i));
        lines.push_back("a" + std::to_string(i));
    }
    return lines;
}

// Sets access and modification time alike, in whole seconds. A failed check here leaves only this
// function; the test that called it goes on.
void SetModificationTime(const std::string& path, long seconds) {
    const utimbuf times{seconds, seconds};
    ASSERT_EQ(utime(path.c_str(), &times), 0) << path;
}

// The low byte comes first: 08 00 gives 8. Without the casts a byte of 0x80 or more could be
// negative where char is signed, and would fill the upper bits. The caller sees to it that both
// bytes are there.
std::uint16_t LittleEndian16(const std::string& bytes, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                      static_cast<unsigned char>(bytes[at + 1]) << 8);
}

// Each test works on a quiz folder of its own called "set", and that name decides the names of the
// outputs: set.epub, set.html and e_set.sqa.
class EpubPackageTest : public ::testing::Test {
  protected:
    void SetUp() override {
        source = folder / "set";
        MakeFolders(source);
        // 25 cards fill two sections of ten and part of a third, so both whole and partly filled
        // sections are covered.
        WriteBytes(source + "/a.sqa", QuizText("QAU ", "", NumberedLines(25)));
        package = source + "/set.epub";
    }

    // For tests that need a create to succeed. Those that expect a failure call the command
    // themselves.
    void Create() {
        const CreateResult result = RunCreateCommand({{}, source, {}});
        ASSERT_EQ(result.outcome, CreateOutcome::kCreated) << result.message;
    }

    ScratchFolder folder;
    std::string source;
    std::string package;
    // Unset for every test, so a value from the build environment cannot replace the time taken
    // from the sources. A test that sets the variable does so in a local object, which is gone
    // before this one puts the old value back.
    ScopedVariable noEpoch{"SOURCE_DATE_EPOCH", nullptr};
};

TEST_F(EpubPackageTest, TheFirstEntryIsAStoredMimetypeWithoutExtraField) {
    Create();
    const std::string bytes = ReadBytes(package);
    // The local header of a ZIP entry has 30 fixed bytes. The name "mimetype" takes 8 more and its
    // content 20, which makes 58. The check also guards the fixed positions read below.
    ASSERT_GT(bytes.size(), 58u);
    EXPECT_EQ(bytes.substr(0, 4), "PK\x03\x04");
    EXPECT_EQ(LittleEndian16(bytes, 8), 0) << "compression method";
    EXPECT_EQ(LittleEndian16(bytes, 26), 8) << "name length";
    // An extra field would stand between name and content and move the media type away from byte
    // 38, where programs look for it to recognise a book.
    EXPECT_EQ(LittleEndian16(bytes, 28), 0) << "extra field length";
    EXPECT_EQ(bytes.substr(30, 28), "mimetypeapplication/epub+zip");

    const std::vector<ArchiveEntry> entries = ReadArchive(package);
    ASSERT_GE(entries.size(), 2u);
    for (std::size_t i = 1; i < entries.size(); ++i)
        EXPECT_EQ(entries[i].method, ZIP_CM_DEFLATE) << entries[i].name;
}

// The pages follow the drill: page p shows card p - 1 as passed and card p as next; the
// contents page lists sections of ten, and the spine reads contents, then pages in order.
TEST_F(EpubPackageTest, PagesHoldTheDrillInOrder) {
    Create();
    const std::vector<ArchiveEntry> entries = ReadArchive(package);
    std::vector<std::string> names;
    for (const ArchiveEntry& entry : entries)
        names.push_back(entry.name);
    std::vector<std::string> expected = {"mimetype", "META-INF/container.xml", "OEBPS/package.opf",
                                         "OEBPS/toc.ncx", "OEBPS/contents.xhtml"};
    // One page more than there are cards, because the last card needs a page that shows it as
    // passed.
    for (int page = 1; page <= 26; ++page) {
        char name[32];
        std::snprintf(name, sizeof name, "OEBPS/page%04d.xhtml", page);
        expected.push_back(name);
    }
    // Fatal, since the checks below pick entries by position: 2 is the package document, 4 the
    // contents page, and page p is entry p + 4.
    ASSERT_EQ(names, expected);

    EXPECT_EQ(LinkTargets(entries[4].bytes),
              (std::vector<std::string>{"page0001.xhtml", "page0011.xhtml", "page0021.xhtml"}));
    const std::string& opf = entries[2].bytes;
    // Starts at the spine, and each search goes on from the last hit, so the items must be found
    // in this order.
    std::size_t at = opf.find("<spine");
    for (const char* idref : {"contents", "number0001", "number0002", "number0026"}) {
        at = opf.find(std::string("<itemref idref=\"") + idref + "\"/>", at);
        EXPECT_NE(at, std::string::npos) << idref;
    }
    // The paragraphs are the question and answer just passed, then the next question. The first
    // page has nothing passed and the last has nothing next, so those stay empty.
    const struct {
        std::size_t entry;
        std::vector<std::string> paragraphs;
    } pages[] = {
        {5, {"<p></p>", "<p></p>", "<p>q1</p>"}},
        {6, {"<p>q1</p>", "<p>a1</p>", "<p>q2</p>"}},
        {30, {"<p>q25</p>", "<p>a25</p>", "<p></p>"}},
    };
    for (const auto& page : pages) {
        const std::string& text = entries[page.entry].bytes;
        std::size_t from = text.find("<body>");
        for (const std::string& paragraph : page.paragraphs) {
            const std::size_t found = text.find(paragraph, from);
            EXPECT_NE(found, std::string::npos) << entries[page.entry].name << paragraph;
            // Steps past the paragraph found, so that the two empty ones on page 1 have to be two
            // separate paragraphs.
            from = found == std::string::npos ? from : found + paragraph.size();
        }
    }
    // Entry 15 is page 11, the first page of the second section of ten.
    EXPECT_NE(entries[15].bytes.find("( Section\xC2\xA0  2.\xC2\xA0\xC2\xA0\xC2\xA0\xC2\xA0"
                                     "Number\xC2\xA0  11. )"),
              std::string::npos);
}

// Each create rewrites the merged quiz, and another time zone reads the clock another
// way: neither may change the book.
TEST_F(EpubPackageTest, TwoCreatesFromUnchangedSourcesGiveTheSameBytes) {
    SetModificationTime(source + "/a.sqa", 1700000000);
    Create();
    const std::string first = ReadBytes(package);
    // Makes the merged quiz newer than every source. If its time counted, the second book would
    // carry another date.
    SetModificationTime(source + "/e_set.sqa", 1800000000);
    const ScopedVariable otherZone("TZ", "Asia/Tokyo");
    Create();
    EXPECT_EQ(ReadBytes(package), first);

    WriteBytes(source + "/a.sqa", QuizText("QAU ", "", NumberedLines(24)));
    // Puts the old time back after the rewrite, so only the missing card can make the books
    // differ. This shows that the comparison above can fail at all.
    SetModificationTime(source + "/a.sqa", 1700000000);
    Create();
    EXPECT_NE(ReadBytes(package), first);
}

TEST_F(EpubPackageTest, EveryEntryCarriesTheBookTime) {
    // ZIP times carry no zone and libzip reads them as local time, so the expected seconds hold
    // only in a fixed zone.
    const ScopedVariable utc("TZ", "UTC");
    // The first row takes the later of the two source times, 1700000000 from b.sqa. In the second
    // the variable wins over both. Its odd second is rounded down to 1234567890 in the entries,
    // while the metadata keeps the full value, ending in 31.
    const struct {
        const char* name;
        const char* epoch;
        std::time_t entryTime;  // ZIP times count in steps of two seconds
        const char* modified;
    } cases[] = {
        {"newest source", nullptr, 1700000000, "2023-11-14T22:13:20Z"},
        {"SOURCE_DATE_EPOCH", "1234567891", 1234567890, "2009-02-13T23:31:31Z"},
    };
    WriteBytes(source + "/b.sqa", QuizText("QAU ", "", {"x", "y"}));
    SetModificationTime(source + "/a.sqa", 1600000000);
    SetModificationTime(source + "/b.sqa", 1700000000);
    for (const auto& row : cases) {
        const ScopedVariable epoch("SOURCE_DATE_EPOCH", row.epoch);
        Create();
        const std::vector<ArchiveEntry> entries = ReadArchive(package);
        ASSERT_GT(entries.size(), 5u);
        EXPECT_NE(entries[2].bytes.find(std::string("<meta property=\"dcterms:modified\">") +
                                        row.modified + "</meta>"),
                  std::string::npos)
            << row.name;
        zip_t* archive = zip_open(package.c_str(), ZIP_RDONLY, nullptr);
        ASSERT_NE(archive, nullptr);
        for (zip_uint64_t i = 0; i < entries.size(); ++i) {
            zip_stat_t status;
            zip_stat_index(archive, i, 0, &status);
            EXPECT_EQ(status.mtime, row.entryTime) << row.name << ' ' << status.name;
        }
        // Closes the archive without writing anything back.
        zip_discard(archive);
    }
}

TEST_F(EpubPackageTest, AnUnreadableSourceDateEpochWritesNothing) {
    const ScopedVariable epoch("SOURCE_DATE_EPOCH", "last tuesday");
    const CreateResult result = RunCreateCommand({{}, source, {}});
    EXPECT_EQ(result.outcome, CreateOutcome::kFailed);
    EXPECT_EQ(result.message, "SOURCE_DATE_EPOCH is not a number of seconds: \"last tuesday\".");
    // Not even the merged quiz is there, so the variable has to be checked before the first output
    // is written.
    EXPECT_EQ(FilesBelow(source), std::vector<std::string>{"a.sqa"});
}

// A disk that fills up while the book is written: the create fails and names the book,
// and the book of the earlier create is still there, whole.
TEST_F(EpubPackageTest, AFailedWriteKeepsTheEarlierPackage) {
    WriteBytes(source + "/a.sqa", QuizText("QAU ", "", NumberedLines(2)));
    ASSERT_EQ(RunCli({source}, "").exitStatus, 0);
    const std::string earlier = ReadBytes(package);
    ASSERT_FALSE(earlier.empty());

    // 600 cards make a book larger than the limit of 120000 bytes set below, while the files
    // written before it stay under that limit.
    WriteBytes(source + "/a.sqa", QuizText("QAU ", "", NumberedLines(600)));
    CliSurroundings fullDisk;
    fullDisk.fileSizeLimit = 120000;
    const CliRun run = RunCli({source}, "", fullDisk);
    // Shows that the create got past the page before it failed, so the failure belongs to the
    // book.
    EXPECT_GT(ReadBytes(source + "/set.html").size(), 20000u) << "the page was written";
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_NE(run.err.find("Cannot write \"" + package + "\": File too large."), std::string::npos)
        << run.err;
    EXPECT_EQ(ReadBytes(package), earlier);
    // The unfinished file must be removed as well, not left beside the earlier book.
    for (const std::string& file : FilesBelow(source))
        EXPECT_EQ(file.find(".tmp"), std::string::npos) << file;
}

// What a hostile card becomes on its page is what the sanitiser makes of it.
TEST_F(EpubPackageTest, CardTextsGoThroughTheSanitiser) {
    // The open <b> and the bare & would each make the page malformed XML if the text were copied
    // as it is.
    const std::string hostile = "<script>alert(1)</script><b>x & y";
    WriteBytes(source + "/a.sqa", QuizText("QAU ", "", {hostile, "ok"}));
    Create();
    const std::vector<ArchiveEntry> entries = ReadArchive(package);
    ASSERT_GT(entries.size(), 6u);
    // Entry 6 is page 2, where the first card stands as passed, its question in the first
    // paragraph.
    EXPECT_NE(entries[6].bytes.find("<p>" + CardXhtml(hostile) + "</p>"), std::string::npos);
    for (const ArchiveEntry& entry : entries) {
        // The mimetype entry is plain text; the others must all parse as XML.
        if (entry.name != "mimetype") {
            EXPECT_TRUE(IsWellFormedXml(entry.bytes)) << entry.name;
        }
    }
}

}  // namespace
