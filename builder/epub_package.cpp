#include "builder/epub_package.h"

#include <string_view>

#include "builder/card_markup.h"
#include "builder/drill_sections.h"
#include "builder/file_output.h"
#include "builder/padded_number.h"
#include "builder/xml_writer.h"
#include "core/card_store.h"

namespace {

constexpr std::string_view kContainer = R"(<?xml version="1.0" encoding="UTF-8"?>
<container version="1.0" xmlns="urn:oasis:names:tc:opendocument:xmlns:container">
<rootfiles>
<rootfile full-path="OEBPS/package.opf" media-type="application/oebps-package+xml"/>
</rootfiles>
</container>
)";

constexpr std::string_view kXmlDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
constexpr std::string_view kNoBreakSpace = "\xC2\xA0";
constexpr std::string_view kContentsFile = "contents.xhtml";

std::string PageFile(int pageNumber) {
    return "page" + PaddedNumber(pageNumber, 4, '0') + ".xhtml";
}
std::string PageId(int pageNumber) {
    return "number" + PaddedNumber(pageNumber, 4, '0');
}

void AppendPageStart(XmlWriter& page, const BookMetadata& book, std::string_view title) {
    page.Raw(kXmlDeclaration)
        .Raw("<!DOCTYPE html>\n")
        .StartTag("html")
        .Attribute("xmlns", "http://www.w3.org/1999/xhtml")
        .Attribute("xmlns:epub", "http://www.idpf.org/2007/ops")
        .Attribute("xml:lang", book.language)
        .Attribute("lang", book.language)
        .Raw(">\n<head>\n")
        .Element("title", title)
        .Raw("\n</head>\n<body>\n");
}

constexpr std::string_view kPageEnd = "</body>\n</html>\n";

// The contents page, which is the book's navigation document as well.
std::string ContentsPage(const BookMetadata& book, int count) {
    std::string out;
    XmlWriter page(out);
    AppendPageStart(page, book, book.title);
    page.StartTag("nav").Attribute("epub:type", "toc").Attribute("id", "toc").Raw(">\n");
    page.Element("h1", "contents").Raw("\n<ol>\n");
    for (int section = 1; section <= ListedSections(count); ++section) {
        page.Raw("<li>")
            .StartTag("a")
            .Attribute("href", PageFile(FirstPageOfSection(section)))
            .Raw(">")
            .Text("Section " + std::to_string(section))
            .Raw("</a></li>\n");
    }
    page.Raw("</ol>\n</nav>\n").Raw(kPageEnd);
    return out;
}

void AppendCardParagraph(XmlWriter& page, const char* cardText) {
    page.Raw("<p>");
    WriteCardXhtml(page, cardText);
    page.Raw("</p>\n");
}

// The page of drill position `position`, laid out as the tree's card page: the card just
// passed, the status line, the next question.
std::string CardPage(const BookMetadata& book, int position) {
    const int pageNumber = position + 1;
    std::string out;
    XmlWriter page(out);
    AppendPageStart(page, book, book.title + " " + std::to_string(pageNumber));
    AppendCardParagraph(page, position > 0 ? g_cardStore.questions[position - 1] : "");
    AppendCardParagraph(page, position > 0 ? g_cardStore.answers[position - 1] : "");
    std::string status = "( Section";
    status += kNoBreakSpace;
    status += PaddedNumber(position / 10 + 1, 3, ' ');
    status += '.';
    for (int i = 0; i < 4; ++i)
        status += kNoBreakSpace;
    status += "Number";
    status += kNoBreakSpace;
    status += PaddedNumber(pageNumber, 4, ' ');
    status += ". )";
    page.Element("p", status).Raw("\n");
    // A full store has no slot past its last card: that page shows no next question.
    AppendCardParagraph(page, position < kMaxCards ? g_cardStore.questions[position] : "");
    page.Raw(kPageEnd);
    return out;
}

void AppendNavPoint(XmlWriter& ncx, std::string_view id, int playOrder, std::string_view label,
                    std::string_view target) {
    ncx.StartTag("navPoint")
        .Attribute("id", id)
        .Attribute("playOrder", std::to_string(playOrder))
        .Raw(">\n<navLabel>")
        .Element("text", label)
        .Raw("</navLabel>\n")
        .StartTag("content")
        .Attribute("src", target)
        .Raw("/>\n</navPoint>\n");
}

std::string Ncx(const BookMetadata& book, int count) {
    std::string out;
    XmlWriter ncx(out);
    ncx.Raw(kXmlDeclaration)
        .StartTag("ncx")
        .Attribute("xmlns", "http://www.daisy.org/z3986/2005/ncx/")
        .Attribute("version", "2005-1")
        .Attribute("xml:lang", book.language)
        .Raw(">\n<head>\n")
        .StartTag("meta")
        .Attribute("name", "dtb:uid")
        .Attribute("content", book.identifier)
        .Raw("/>\n")
        .Raw(
            "<meta name=\"dtb:depth\" content=\"1\"/>\n"
            "<meta name=\"dtb:totalPageCount\" content=\"0\"/>\n"
            "<meta name=\"dtb:maxPageNumber\" content=\"0\"/>\n</head>\n<docTitle>")
        .Element("text", book.title)
        .Raw("</docTitle>\n<navMap>\n");
    AppendNavPoint(ncx, "contents", 1, "contents", kContentsFile);
    for (int section = 1; section <= ListedSections(count); ++section) {
        AppendNavPoint(ncx, "sec" + PaddedNumber(section, 3, '0'), section + 1,
                       "Section " + std::to_string(section), PageFile(FirstPageOfSection(section)));
    }
    ncx.Raw("</navMap>\n</ncx>\n");
    return out;
}

std::string PackageDocument(const BookMetadata& book, int count) {
    std::string out;
    XmlWriter opf(out);
    opf.Raw(kXmlDeclaration)
        .StartTag("package")
        .Attribute("xmlns", "http://www.idpf.org/2007/opf")
        .Attribute("version", "3.0")
        .Attribute("unique-identifier", "book-id")
        .Attribute("xml:lang", book.language)
        .Raw(">\n<metadata xmlns:dc=\"http://purl.org/dc/elements/1.1/\">\n")
        .Raw("<dc:identifier id=\"book-id\">")
        .Text(book.identifier)
        .Raw("</dc:identifier>\n")
        .Element("dc:title", book.title)
        .Raw("\n")
        .Element("dc:language", book.language)
        .Raw("\n<meta property=\"dcterms:modified\">")
        .Text(W3cDateTime(book.modified))
        .Raw("</meta>\n</metadata>\n<manifest>\n")
        .StartTag("item")
        .Attribute("id", "contents")
        .Attribute("href", kContentsFile)
        .Attribute("media-type", "application/xhtml+xml")
        .Attribute("properties", "nav")
        .Raw("/>\n")
        .Raw("<item id=\"ncx\" href=\"toc.ncx\" media-type=\"application/x-dtbncx+xml\"/>\n");
    for (int page = 1; page <= count + 1; ++page) {
        opf.StartTag("item")
            .Attribute("id", PageId(page))
            .Attribute("href", PageFile(page))
            .Attribute("media-type", "application/xhtml+xml")
            .Raw("/>\n");
    }
    opf.Raw("</manifest>\n<spine toc=\"ncx\">\n<itemref idref=\"contents\"/>\n");
    for (int page = 1; page <= count + 1; ++page)
        opf.StartTag("itemref").Attribute("idref", PageId(page)).Raw("/>\n");
    opf.Raw("</spine>\n</package>\n");
    return out;
}

}  // namespace

std::vector<ZipEntry> EpubPackageEntries(const BookMetadata& book) {
    const int count = g_cardStore.count;
    std::vector<ZipEntry> entries;
    entries.reserve(static_cast<std::size_t>(count) + 6);
    entries.push_back({"mimetype", "application/epub+zip", true});
    entries.push_back({"META-INF/container.xml", std::string(kContainer)});
    entries.push_back({"OEBPS/package.opf", PackageDocument(book, count)});
    entries.push_back({"OEBPS/toc.ncx", Ncx(book, count)});
    entries.push_back({"OEBPS/" + std::string(kContentsFile), ContentsPage(book, count)});
    for (int position = 0; position <= count; ++position)
        entries.push_back({"OEBPS/" + PageFile(position + 1), CardPage(book, position)});
    return entries;
}

WriteStatus WriteEpubPackage(const std::string& path, const BookMetadata& book) {
    std::string reason;
    const std::string archive = ZipArchive(EpubPackageEntries(book), book.modified, reason);
    if (archive.empty())
        return WriteStatus::Failure(CannotMessage("write", path, reason));
    return ReplaceFileWhole(path, archive);
}
