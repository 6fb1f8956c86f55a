// The packaged book that every create writes beside the tree.
#include "builder/render/epub_book.h"

#include <gtest/gtest.h>
#include <utime.h>
#include <zip.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "builder/create_command.h"
#include "builder/markup/card_markup.h"
#include "builder/render/epub_cover.h"
#include "core/quiz_limits.h"
#include "tests/builder/book_reading.h"
#include "tests/builder/builder_test_support.h"
#include "tests/builder/cli_runner.h"

namespace {

// Sets an environment variable for one test and puts the old value back.
class ScopedVariable {
  public:
    ScopedVariable(const char* name, const char* value) : name_(name) {
        const char* old = std::getenv(name);
        hadValue_ = old != nullptr;
        if (hadValue_)
            old_ = old;
        Set(value);
    }
    ~ScopedVariable() { Set(hadValue_ ? old_.c_str() : nullptr); }
    void Set(const char* value) const {
        if (value == nullptr)
            unsetenv(name_);
        else
            setenv(name_, value, 1);
        tzset();
    }

  private:
    const char* name_;
    bool hadValue_ = false;
    std::string old_;
};

std::vector<std::string> NumberedLines(int cards) {
    std::vector<std::string> lines;
    for (int i = 1; i <= cards; ++i) {
        lines.push_back("q" + std::to_string(i));
        lines.push_back("a" + std::to_string(i));
    }
    return lines;
}

void SetModificationTime(const std::string& path, long seconds) {
    const utimbuf times{seconds, seconds};
    ASSERT_EQ(utime(path.c_str(), &times), 0) << path;
}

std::uint16_t LittleEndian16(const std::string& bytes, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                      static_cast<unsigned char>(bytes[at + 1]) << 8);
}

class EpubPackageTest : public ::testing::Test {
  protected:
    void SetUp() override {
        source = folder / "set";
        MakeFolders(source);
        WriteBytes(source + "/a.sqa", QuizText("QAU ", "", NumberedLines(25)));
        package = source + "/set.epub";
    }

    void Create() {
        const CreateResult result = RunCreateCommand({{}, source, {}});
        ASSERT_EQ(result.outcome, CreateOutcome::kCreated) << result.message;
    }

    ScratchFolder folder;
    std::string source;
    std::string package;
    ScopedVariable noEpoch{"SOURCE_DATE_EPOCH", nullptr};
};

TEST_F(EpubPackageTest, TheFirstEntryIsAStoredMimetypeWithoutExtraField) {
    Create();
    const std::string bytes = ReadBytes(package);
    ASSERT_GT(bytes.size(), 58u);
    EXPECT_EQ(bytes.substr(0, 4), "PK\x03\x04");
    EXPECT_EQ(LittleEndian16(bytes, 8), 0) << "compression method";
    EXPECT_EQ(LittleEndian16(bytes, 26), 8) << "name length";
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
    for (int page = 1; page <= 26; ++page) {
        char name[32];
        std::snprintf(name, sizeof name, "OEBPS/page%04d.xhtml", page);
        expected.push_back(name);
    }
    expected.insert(expected.end(), {"OEBPS/style.css", "OEBPS/cover.svg", "OEBPS/cover.xhtml"});
    ASSERT_EQ(names, expected);

    // The sections, then the landmarks: the contents and the first card page.
    EXPECT_EQ(LinkTargets(entries[4].bytes),
              (std::vector<std::string>{"style.css", "page0001.xhtml", "page0011.xhtml",
                                        "page0021.xhtml", "contents.xhtml#toc", "page0001.xhtml"}));
    const std::string& opf = entries[2].bytes;
    std::size_t at = opf.find("<spine");
    for (const char* idref : {"cover", "contents", "number0001", "number0002", "number0026"}) {
        at = opf.find(std::string("<itemref idref=\"") + idref + "\"/>", at);
        EXPECT_NE(at, std::string::npos) << idref;
    }
    // Page p is entry 4 + p; rows of another card count create the book again.
    const struct {
        int cards;
        int page;
        std::vector<std::string> paragraphs;
    } pages[] = {
        {25, 1, {"\"></p>", "\"></p>", "\">q1</p>"}},
        {25, 2, {"\">q1</p>", "\">a1</p>", "\">q2</p>"}},
        {25, 26, {"\">q25</p>", "\">a25</p>", "\"></p>"}},
        // A full store has no slot past its last card to show as the next question.
        {kMaxCards,
         kMaxCards + 1,
         {"\">q6001</p>", "\">a6001</p>", "\"></p>",
          "\">( Section\xC2\xA0"
          "601.\xC2\xA0\xC2\xA0\xC2\xA0\xC2\xA0Number\xC2\xA0"
          "6002. )</p>\n</body>"}},
    };
    std::vector<ArchiveEntry> book = entries;
    int created = 25;
    for (const auto& row : pages) {
        SCOPED_TRACE("page " + std::to_string(row.page) + " of " + std::to_string(row.cards));
        if (row.cards != created) {
            WriteBytes(source + "/a.sqa", QuizText("QAU ", "", NumberedLines(row.cards)));
            Create();
            book = ReadArchive(package);
            created = row.cards;
        }
        ASSERT_EQ(book.size(), static_cast<std::size_t>(row.cards) + 9);
        const ArchiveEntry& entry = book[4 + row.page];
        const std::string& text = entry.bytes;
        std::size_t from = text.find("<body>");
        for (const std::string& paragraph : row.paragraphs) {
            const std::size_t found = text.find(paragraph, from);
            EXPECT_NE(found, std::string::npos)
                << entry.name << " lacks " << paragraph << " after:\n"
                << text.substr(from);
            from = found == std::string::npos ? from : found + paragraph.size();
        }
    }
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
    SetModificationTime(source + "/e_set.sqa", 1800000000);
    const ScopedVariable otherZone("TZ", "Asia/Tokyo");
    Create();
    EXPECT_EQ(ReadBytes(package), first);

    WriteBytes(source + "/a.sqa", QuizText("QAU ", "", NumberedLines(24)));
    SetModificationTime(source + "/a.sqa", 1700000000);
    Create();
    EXPECT_NE(ReadBytes(package), first);
}

TEST_F(EpubPackageTest, EveryEntryCarriesTheBookTime) {
    const ScopedVariable utc("TZ", "UTC");
    const struct {
        const char* name;
        const char* epoch;
        std::time_t entryTime;  // ZIP times count in steps of two seconds
        const char* modified;
    } cases[] = {
        {"newest source", nullptr, 1700000000, "2023-11-14T22:13:20Z"},
        {"SOURCE_DATE_EPOCH", "1234567891", 1234567890, "2009-02-13T23:31:31Z"},
        // ZIP holds 1980 to 2107: the entries carry the nearest time it holds, the
        // package document the true one, so that two epochs give two books.
        {"before 1980", "1000", 315532800, "1970-01-01T00:16:40Z"},
        {"after 2107", "9999999999", 4354819198, "2286-11-20T17:46:39Z"},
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
        zip_discard(archive);
    }
}

TEST_F(EpubPackageTest, AnUnreadableSourceDateEpochWritesNothing) {
    const ScopedVariable epoch("SOURCE_DATE_EPOCH", "last tuesday");
    const CreateResult result = RunCreateCommand({{}, source, {}});
    EXPECT_EQ(result.outcome, CreateOutcome::kFailed);
    EXPECT_EQ(result.message, "SOURCE_DATE_EPOCH is not a number of seconds: \"last tuesday\".");
    EXPECT_EQ(FilesBelow(source), std::vector<std::string>{"a.sqa"});
}

// A library set up to refuse SHA-1 (here: every algorithm asked to be FIPS-approved, and
// no FIPS provider): without the digest the identifier cannot be made, and nothing is
// written rather than a book with an identifier of stale bytes.
TEST_F(EpubPackageTest, WithoutSha1NothingIsWritten) {
    const std::string config = folder / "no-sha1.cnf";
    WriteBytes(config,
               "openssl_conf = openssl_init\n[openssl_init]\nalg_section = evp_properties\n"
               "[evp_properties]\ndefault_properties = fips=yes\n");
    CliRun run;
    {
        const ScopedVariable openSslConfig("OPENSSL_CONF", config.c_str());
        run = RunCli({source}, "");
    }
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_NE(run.err.find("The book's identifier cannot be made: SHA-1 is not available."),
              std::string::npos)
        << run.err;
    EXPECT_EQ(FilesBelow(source), std::vector<std::string>{"a.sqa"});
}

// What a hostile card becomes on its page is what the sanitiser makes of it.
TEST_F(EpubPackageTest, CardTextsGoThroughTheSanitiser) {
    const std::string hostile = "<script>alert(1)</script><b>x & y";
    WriteBytes(source + "/a.sqa", QuizText("QAU ", "", {hostile, "ok"}));
    Create();
    const std::vector<ArchiveEntry> entries = ReadArchive(package);
    ASSERT_GT(entries.size(), 6u);
    EXPECT_NE(entries[6].bytes.find("\">" + CardXhtml(hostile) + "</p>"), std::string::npos);
    for (const ArchiveEntry& entry : entries) {
        if (entry.name != "mimetype" && !entry.name.ends_with(".css")) {
            EXPECT_TRUE(IsWellFormedXml(entry.bytes)) << entry.name;
        }
    }
}

// Each part of a card page is labelled for a screen reader in the book's language, and a
// language without labels of its own gets the English ones; the position comes last.
TEST_F(EpubPackageTest, CardPagesLabelTheirPartsInTheBooksLanguage) {
    const struct {
        const char* locale;
        const char* language;
        std::vector<std::string> labels;
    } cases[] = {
        {"C",
         "und",
         {"Card just passed: question", "Card just passed: answer", "Next question", "Position"}},
        {"en_GB.UTF-8",
         "en",
         {"Card just passed: question", "Card just passed: answer", "Next question", "Position"}},
        {"ja_JP.UTF-8",
         "ja",
         {"\xE7\x9B\xB4\xE5\x89\x8D\xE3\x81\xAE\xE3\x82\xAB\xE3\x83\xBC\xE3\x83\x89\xE3\x81"
          "\xAE\xE5\x95\x8F\xE9\xA1\x8C",
          "\xE7\x9B\xB4\xE5\x89\x8D\xE3\x81\xAE\xE3\x82\xAB\xE3\x83\xBC\xE3\x83\x89\xE3\x81"
          "\xAE\xE7\xAD\x94\xE3\x81\x88",
          "\xE6\xAC\xA1\xE3\x81\xAE\xE5\x95\x8F\xE9\xA1\x8C", "\xE4\xBD\x8D\xE7\xBD\xAE"}},
        {"de_DE.UTF-8",
         "de",
         {"Vorige Karte: Frage", "Vorige Karte: Antwort",
          "N\xC3\xA4"
          "chste Frage",
          "Position"}},
        {"es_ES.UTF-8",
         "es",
         {"Tarjeta anterior: pregunta", "Tarjeta anterior: respuesta", "Siguiente pregunta",
          "Posici\xC3\xB3n"}},
        {"fr_FR.UTF-8",
         "fr",
         {"Carte pr\xC3\xA9"
          "c\xC3\xA9"
          "dente\xC2\xA0: question",
          "Carte pr\xC3\xA9"
          "c\xC3\xA9"
          "dente\xC2\xA0: r\xC3\xA9ponse",
          "Question suivante", "Position"}},
        {"ko_KR.UTF-8",
         "ko",
         {"Card just passed: question", "Card just passed: answer", "Next question", "Position"}},
    };
    for (const auto& row : cases) {
        const ScopedVariable all("LC_ALL", row.locale);
        Create();
        const std::vector<ArchiveEntry> entries = ReadArchive(package);
        ASSERT_GT(entries.size(), 6u);
        const std::string& page = entries[6].bytes;
        EXPECT_NE(page.find(std::string("xml:lang=\"") + row.language + "\" lang=\"" +
                            row.language + "\""),
                  std::string::npos)
            << row.locale;
        std::size_t at = page.find("<body>");
        for (const std::string& label : row.labels) {
            at = page.find("\" role=\"group\" aria-label=\"" + label + "\">", at);
            EXPECT_NE(at, std::string::npos) << row.locale << ": " << label;
        }
    }
}

// What the book says about its accessibility, and the navigation that it names.
TEST_F(EpubPackageTest, TheBookDeclaresItsAccessibility) {
    Create();
    const std::vector<ArchiveEntry> entries = ReadArchive(package);
    ASSERT_GT(entries.size(), 5u);
    const std::string& opf = entries[2].bytes;
    for (const char* meta : {
             "<meta property=\"schema:accessMode\">textual</meta>",
             "<meta property=\"schema:accessModeSufficient\">textual</meta>",
             "<meta property=\"schema:accessibilityFeature\">structuralNavigation</meta>",
             "<meta property=\"schema:accessibilityFeature\">tableOfContents</meta>",
             "<meta property=\"schema:accessibilityFeature\">readingOrder</meta>",
             "<meta property=\"schema:accessibilityHazard\">none</meta>",
             "<meta property=\"schema:accessibilitySummary\" xml:lang=\"en\">A flash-card drill",
             "<meta property=\"dcterms:conformsTo\" id=\"conformance\">EPUB Accessibility 1.1 - "
             "WCAG 2.2 Level AA</meta>",
             "<meta property=\"a11y:certifiedBy\" refines=\"#conformance\">SQA drill kit",
         }) {
        EXPECT_NE(opf.find(meta), std::string::npos) << meta;
    }
    EXPECT_EQ(opf.find("page-list"), std::string::npos);
    EXPECT_NE(opf.find("<itemref idref=\"contents\"/>"), std::string::npos);

    const std::string& contents = entries[4].bytes;
    EXPECT_NE(contents.find("<nav epub:type=\"toc\" role=\"doc-toc\" id=\"toc\">"),
              std::string::npos);
    EXPECT_NE(
        contents.find("<nav epub:type=\"landmarks\" hidden=\"hidden\">\n<ol>\n"
                      "<li><a epub:type=\"toc\" href=\"contents.xhtml#toc\">Contents</a></li>\n"
                      "<li><a epub:type=\"bodymatter\" href=\"page0001.xhtml\">Section 1</a></li>"),
        std::string::npos)
        << contents;
}

// Every page takes the one stylesheet, which leaves colours and fonts to the reading app,
// and the book declares its cover so that shelves show it.
TEST_F(EpubPackageTest, PagesTakeTheStylesheetAndTheCoverIsDeclared) {
    Create();
    const std::vector<ArchiveEntry> entries = ReadArchive(package);
    std::vector<std::string> names;
    for (const ArchiveEntry& entry : entries) {
        names.push_back(entry.name);
        if (entry.name.ends_with(".xhtml")) {
            EXPECT_NE(entry.bytes.find("<link rel=\"stylesheet\" type=\"text/css\" "
                                       "href=\"style.css\"/>\n</head>"),
                      std::string::npos)
                << entry.name;
        }
    }
    const std::string& opf = entries[2].bytes;
    for (const char* declared : {
             "<item id=\"style\" href=\"style.css\" media-type=\"text/css\"/>",
             "<item id=\"cover-image\" href=\"cover.svg\" media-type=\"image/svg+xml\" "
             "properties=\"cover-image\"/>",
             "<meta name=\"cover\" content=\"cover-image\"/>",
             "<spine toc=\"ncx\">\n<itemref idref=\"cover\"/>\n<itemref idref=\"contents\"/>",
         }) {
        EXPECT_NE(opf.find(declared), std::string::npos) << declared;
    }
    // The manifest names every file of the book, and nothing else.
    std::vector<std::string> manifest;
    for (const std::string& target : LinkTargets(opf))
        manifest.push_back("OEBPS/" + target);
    std::vector<std::string> files(names.begin() + 2, names.end());  // past the container
    files.erase(std::find(files.begin(), files.end(), "OEBPS/package.opf"));
    std::sort(manifest.begin(), manifest.end());
    std::sort(files.begin(), files.end());
    EXPECT_EQ(manifest, files);

    const auto entry = [&](const std::string& name) {
        return std::find_if(entries.begin(), entries.end(),
                            [&](const ArchiveEntry& e) { return e.name == name; })
            ->bytes;
    };
    const std::string style = entry("OEBPS/style.css");
    for (const char* fixed : {"color", "background", "font-family", "#"})
        EXPECT_EQ(style.find(fixed), std::string::npos) << fixed << " would defeat the themes";
    EXPECT_NE(entry("OEBPS/cover.xhtml").find("<img src=\"cover.svg\" alt=\"set, 25 cards\"/>"),
              std::string::npos);
    EXPECT_NE(entry("OEBPS/cover.svg").find("<title>set, 25 cards</title>"), std::string::npos);
    // The contents as a reader expects the word.
    EXPECT_NE(entry("OEBPS/contents.xhtml").find("<h1>Contents</h1>"), std::string::npos);
    EXPECT_NE(entry("OEBPS/toc.ncx").find("<text>Contents</text>"), std::string::npos);
}

// The title on the cover is the folder's name: markup characters in it stay text.
TEST_F(EpubPackageTest, TheCoverShowsAnyTitleEscaped) {
    const std::string hostile = folder / "Q&A <x> \"y\" ]]>";
    MakeFolders(hostile);
    WriteBytes(hostile + "/a.sqa", QuizText("QAU ", "", {"q", "a"}));
    ASSERT_EQ(RunCreateCommand({{}, hostile, {}}).outcome, CreateOutcome::kCreated);
    for (const ArchiveEntry& entry : ReadArchive(hostile + "/Q&A <x> \"y\" ]]>.epub")) {
        if (entry.name == "OEBPS/cover.svg" || entry.name == "OEBPS/cover.xhtml") {
            EXPECT_TRUE(IsWellFormedXml(entry.bytes)) << entry.name;
            EXPECT_NE(entry.bytes.find("Q&amp;A &lt;x&gt;"), std::string::npos) << entry.bytes;
            EXPECT_NE(entry.bytes.find("1 card"), std::string::npos) << entry.bytes;
        }
    }
}

// The entry of `book` named `name`; empty bytes when there is none.
std::string EntryBytes(const std::vector<ArchiveEntry>& book, const std::string& name) {
    for (const ArchiveEntry& entry : book) {
        if (entry.name == name)
            return entry.bytes;
    }
    return {};
}

// The book, its cover and its contents take the title that the author gave the quizzes
// where they share one; the tree and the browser page keep the folder's name, and every
// output keeps its file name.
TEST_F(EpubPackageTest, TheQuizzesTitleNamesTheBookWhereTheyShareOne) {
    const struct {
        const char* name;
        std::vector<std::pair<std::string, std::string>> files;  // name, header
        std::string title;
    } cases[] = {
        {"one quiz file", {{"a.sqa", "QAU Capitals of Europe"}}, "Capitals of Europe"},
        {"two files of one title",
         {{"a.sqa", "QAU Capitals of Europe"}, {"b.sqa", "QA  Capitals of Europe"}},
         "Capitals of Europe"},
        {"two titles", {{"a.sqa", "QAU Capitals"}, {"b.sqa", "QAU Rivers"}}, "set"},
        {"no title", {{"a.sqa", "QAU "}}, "set"},
        {"a legacy title is converted",
         {{"a.sqa",
           "QA  Fran\xE7"
           "ais"}},
         "Fran\xC3\xA7"
         "ais"},
        {"markup in a title stays text", {{"a.sqa", "QAU Q&A <b>"}}, "Q&amp;A &lt;b&gt;"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        std::filesystem::remove_all(source);
        MakeFolders(source);
        for (const auto& [file, header] : row.files)
            WriteBytes(source + "/" + file, QuizText(header, "", NumberedLines(3)));
        Create();
        const std::string cards = std::to_string(3 * row.files.size()) + " cards";
        const std::vector<ArchiveEntry> book = ReadArchive(package);
        EXPECT_NE(
            EntryBytes(book, "OEBPS/package.opf").find("<dc:title>" + row.title + "</dc:title>"),
            std::string::npos);
        EXPECT_NE(
            EntryBytes(book, "OEBPS/toc.ncx").find("<docTitle><text>" + row.title + "</text>"),
            std::string::npos)
            << EntryBytes(book, "OEBPS/toc.ncx");
        EXPECT_NE(EntryBytes(book, "OEBPS/cover.svg").find(row.title + ", " + cards),
                  std::string::npos)
            << EntryBytes(book, "OEBPS/cover.svg");
        EXPECT_NE(
            EntryBytes(book, "OEBPS/cover.xhtml").find("alt=\"" + row.title + ", " + cards + "\""),
            std::string::npos);
        EXPECT_NE(
            EntryBytes(book, "OEBPS/page0001.xhtml").find("<title>" + row.title + " 1</title>"),
            std::string::npos);
        // What the folder's name names stays.
        EXPECT_NE(ReadBytes(source + "/epub/OEBPS/set.opf").find("<dc:title>set</dc:title>"),
                  std::string::npos);
        EXPECT_NE(ReadBytes(source + "/set.html").find("<title>set</title>"), std::string::npos);
    }
}

// The contents say which quiz each section's cards come from.
TEST_F(EpubPackageTest, TheContentsNameEachSectionsQuizzes) {
    std::filesystem::remove_all(source);
    MakeFolders(source);
    WriteBytes(source + "/a.sqa", QuizText("QAU Capitals of Europe", "", NumberedLines(15)));
    WriteBytes(source + "/b.sqa", QuizText("QAU Rivers", "", NumberedLines(5)));
    WriteBytes(source + "/c.sqa", QuizText("QAU ", "", NumberedLines(10)));
    Create();
    const std::vector<ArchiveEntry> book = ReadArchive(package);
    const std::string dash = " \xE2\x80\x94 ";
    const std::string labels[] = {
        "Section 1" + dash + "Capitals of Europe",
        "Section 2" + dash + "Capitals of Europe, Rivers",
        "Section 3" + dash + "c.sqa",  // a quiz without a title by its file's name
        "Section 4",                   // the page after the last card: no card of its own
    };
    const std::string contents = EntryBytes(book, "OEBPS/contents.xhtml");
    const std::string ncx = EntryBytes(book, "OEBPS/toc.ncx");
    std::size_t inContents = 0;
    std::size_t inNcx = 0;
    for (const std::string& label : labels) {
        inContents = contents.find("\">" + label + "</a></li>", inContents);
        EXPECT_NE(inContents, std::string::npos) << label << "\n" << contents;
        inNcx = ncx.find("<text>" + label + "</text>", inNcx);
        EXPECT_NE(inNcx, std::string::npos) << label << "\n" << ncx;
    }
    // The tree's contents page keeps its sections' plain numbers.
    EXPECT_NE(ReadBytes(source + "/epub/OEBPS/set.html").find(">Section 2</a>"), std::string::npos);
}

// A folder's languages file marks the sides of each card page and joins the book's
// languages; without one, or with one that declares nothing, every output keeps its bytes.
TEST_F(EpubPackageTest, TheDeclaredLanguagesMarkEachSide) {
    const ScopedVariable epoch("SOURCE_DATE_EPOCH", "1700000000");
    const ScopedVariable locale("LC_ALL", "C.UTF-8");
    const std::vector<std::string> outputs = {package, source + "/set.html", source + "/e_set.sqa",
                                              source + "/epub/OEBPS/set_0002.html"};
    Create();
    std::vector<std::string> before;
    for (const std::string& output : outputs)
        before.push_back(ReadBytes(output));
    WriteBytes(source + "/sqa-languages.txt", "# nothing declared yet\n");
    Create();
    for (std::size_t i = 0; i < outputs.size(); ++i)
        EXPECT_EQ(ReadBytes(outputs[i]), before[i]) << outputs[i];

    WriteBytes(source + "/sqa-languages.txt", "questions: fr\nanswers: en-gb\n");
    Create();
    const std::vector<ArchiveEntry> book = ReadArchive(package);
    const std::string page = EntryBytes(book, "OEBPS/page0002.xhtml");
    // Without a locale's language, the book takes the answers' one.
    EXPECT_NE(page.find("<html xmlns=\"http://www.w3.org/1999/xhtml\" "
                        "xmlns:epub=\"http://www.idpf.org/2007/ops\" xml:lang=\"en\" lang=\"en\">"),
              std::string::npos)
        << page;
    std::size_t at = page.find("<body>");
    for (const std::string& side : {"<span xml:lang=\"fr\" lang=\"fr\">q1</span></p>",
                                    "<span xml:lang=\"en-GB\" lang=\"en-GB\">a1</span></p>",
                                    "<span xml:lang=\"fr\" lang=\"fr\">q2</span></p>"}) {
        at = page.find(side, at);
        EXPECT_NE(at, std::string::npos) << side << "\n" << page;
    }
    // An empty text stays an empty paragraph: the first page has no card passed.
    EXPECT_EQ(
        EntryBytes(book, "OEBPS/page0001.xhtml").find("<span"),
        EntryBytes(book, "OEBPS/page0001.xhtml").find("<span xml:lang=\"fr\" lang=\"fr\">q1"));
    EXPECT_NE(EntryBytes(book, "OEBPS/package.opf")
                  .find("<dc:language>en</dc:language>\n<dc:language>fr</dc:language>\n"
                        "<dc:language>en-GB</dc:language>\n<meta"),
              std::string::npos)
        << EntryBytes(book, "OEBPS/package.opf");
    EXPECT_TRUE(IsWellFormedXml(page));
    // The browser page marks its lines by the side that each shows, which "QA" swaps; the
    // tree's pages keep their form.
    const std::string browserPage = ReadBytes(source + "/set.html");
    EXPECT_NE(browserPage.find("stra[24]=\"a25\";\nvar langq=\"fr\";\nvar langa=\"en-GB\";\n"
                               "var index=new Array(num+1);\n"),
              std::string::npos);
    EXPECT_NE(browserPage.find("  q2=document.getElementById(\"q2\");\n"
                               "  q1.lang=qa==0?langq:langa;\n  a1.lang=qa==0?langa:langq;\n"
                               "  q2.lang=q1.lang;\n  if(curi-1>=0){\n"),
              std::string::npos);
    EXPECT_EQ(ReadBytes(outputs[3]), before[3]);
}

// The cover's title lines: broken at spaces, inside a word only when it is wider than a
// line, never inside a character, and cut with an ellipsis after the last line.
TEST(CoverTitle, LinesFitTheCard) {
    const std::string kan = "\xE6\xBC\xA2";  // one character of three bytes, a full em wide
    std::string kans;
    for (int i = 0; i < 10; ++i)
        kans += kan;
    std::string manyWords;
    for (int i = 0; i < 60; ++i)
        manyWords += "word ";
    const struct {
        const char* name;
        std::string title;
        std::vector<std::string> lines;
    } cases[] = {
        {"empty", "", {}},
        {"one word", "Capitals", {"Capitals"}},
        {"spaces around and between collapse", "  French   verbs ", {"French verbs"}},
        {"broken at spaces",
         "Vocabulaire fran\xC3\xA7"
         "ais les verbes",
         {"Vocabulaire",
          "fran\xC3\xA7"
          "ais les",
          "verbes"}},
        {"a word wider than a line is cut",
         std::string(20, 'x'),
         {std::string(14, 'x'), std::string(6, 'x')}},
        {"wide characters are cut between characters",
         kans,
         {kans.substr(0, 8 * 3), kans.substr(8 * 3)}},
    };
    for (const auto& row : cases)
        EXPECT_EQ(CoverTitleLines(row.title), row.lines) << row.name;

    const std::vector<std::string> cut = CoverTitleLines(manyWords);
    ASSERT_EQ(cut.size(), kCoverTitleLines);
    EXPECT_TRUE(cut.back().ends_with("word\xE2\x80\xA6")) << cut.back();
}

}  // namespace
