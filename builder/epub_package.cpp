/*
 * Builds the texts of a packaged EPUB 3 book in memory and hands them to the ZIP writer. Each
 * document is made by an XmlWriter that appends to a local string, mostly from the same BookModel
 * and BookMetadata, so titles, identifier and language agree between them. The model's sections
 * point by index into its positions, and the position's bookPage is both the link target and the
 * file name under OEBPS/. Those files share one folder, which is why links between them carry no
 * path.
 */
#include "builder/epub_package.h"

#include <string_view>

#include "builder/card_markup.h"
#include "builder/xml_writer.h"

namespace {

// The full-path must stay equal to the name under which EpubPackageEntries adds the package
// document, since a reading system finds the book through it.
constexpr std::string_view kContainer = R"(<?xml version="1.0" encoding="UTF-8"?>
<container version="1.0" xmlns="urn:oasis:names:tc:opendocument:xmlns:container">
<rootfiles>
<rootfile full-path="OEBPS/package.opf" media-type="application/oebps-package+xml"/>
</rootfiles>
</container>
)";

// XML allows this declaration only at the very start of a document, so it has to be the first
// thing written to each string.
constexpr std::string_view kXmlDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
// The NCX, the manifest and the archive entry all take the name from here, so that they cannot
// drift apart.
constexpr std::string_view kContentsFile = "contents.xhtml";

// Leaves body and html open; the caller writes the content and then kPageEnd. StartTag leaves its
// tag open too, so attributes come directly after it and the closing ">" is written by the Raw
// call that follows them.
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
std::string ContentsPage(const BookModel& model, const BookMetadata& book) {
    std::string out;
    XmlWriter page(out);
    AppendPageStart(page, book, book.title);
    page.StartTag("nav").Attribute("epub:type", "toc").Attribute("id", "toc").Raw(">\n");
    page.Element("h1", "contents").Raw("\n<ol>\n");
    // firstPosition is an index into positions, counted from 0, and must be in range: it is used
    // unchecked here and in Ncx.
    for (const BookSection& section : model.sections) {
        page.Raw("<li>")
            .StartTag("a")
            .Attribute("href", model.positions[section.firstPosition].bookPage)
            .Raw(">")
            .Text(section.label)
            .Raw("</a></li>\n");
    }
    page.Raw("</ol>\n</nav>\n").Raw(kPageEnd);
    return out;
}

// Card texts go through WriteCardXhtml instead of Text, which this file uses for plain strings
// such as labels.
void AppendCardParagraph(XmlWriter& page, std::string_view cardText) {
    page.Raw("<p>");
    WriteCardXhtml(page, cardText);
    page.Raw("</p>\n");
}

// The page of drill position `position`, laid out as the tree's card page: the card just
// passed, the status line, the next question.
std::string CardPage(const BookMetadata& book, const DrillPosition& position) {
    std::string out;
    XmlWriter page(out);
    // The page number makes the titles differ: a book titled "Kana" has "Kana 12" on page 12.
    AppendPageStart(page, book, book.title + " " + std::to_string(position.pageNumber));
    AppendCardParagraph(page, position.passed.question);
    AppendCardParagraph(page, position.passed.answer);
    page.Element("p", position.statusLine).Raw("\n");
    AppendCardParagraph(page, position.nextQuestion);
    page.Raw(kPageEnd);
    return out;
}

// `target` is relative to the NCX file, which lies in the same folder as the pages. Ids must be
// unique within the NCX, so a section must not use "contents".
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

std::string Ncx(const BookModel& model, const BookMetadata& book) {
    std::string out;
    XmlWriter ncx(out);
    // dtb:uid has to match the package's unique identifier, and both are written from
    // book.identifier. The depth is 1 because the navigation points below are not nested.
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
    // The contents page takes play order 1, so the sections are shifted by one: section 1 gets 2,
    // section 2 gets 3.
    AppendNavPoint(ncx, "contents", 1, "contents", kContentsFile);
    for (const BookSection& section : model.sections) {
        AppendNavPoint(ncx, section.navPointId, section.number + 1, section.label,
                       model.positions[section.firstPosition].bookPage);
    }
    ncx.Raw("</navMap>\n</ncx>\n");
    return out;
}

// The parts refer to each other by id: unique-identifier names the "book-id" element, the spine's
// toc attribute names the "ncx" item, and every itemref names a manifest item. Renaming an id in
// one place breaks the reference. The "nav" property marks the contents page as the EPUB 3
// navigation document.
std::string PackageDocument(const BookModel& model, const BookMetadata& book) {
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
    for (const DrillPosition& position : model.positions) {
        opf.StartTag("item")
            .Attribute("id", position.id)
            .Attribute("href", position.bookPage)
            .Attribute("media-type", "application/xhtml+xml")
            .Raw("/>\n");
    }
    opf.Raw("</manifest>\n<spine toc=\"ncx\">\n<itemref idref=\"contents\"/>\n");
    // Spine order is reading order: the contents page, then the pages in drill order. The ids are
    // those of the manifest loop above.
    for (const DrillPosition& position : model.positions)
        opf.StartTag("itemref").Attribute("idref", position.id).Raw("/>\n");
    opf.Raw("</spine>\n</package>\n");
    return out;
}

}  // namespace

std::vector<ZipEntry> EpubPackageEntries(const BookModel& model, const BookMetadata& book) {
    std::vector<ZipEntry> entries;
    // The five are mimetype, the container file, the package document, the NCX and the contents
    // page.
    entries.reserve(model.positions.size() + 5);
    // EPUB requires this entry to come first and uncompressed, with no line feed after the text.
    // It is the only one that sets the third member.
    entries.push_back({"mimetype", "application/epub+zip", true});
    entries.push_back({"META-INF/container.xml", std::string(kContainer)});
    entries.push_back({"OEBPS/package.opf", PackageDocument(model, book)});
    entries.push_back({"OEBPS/toc.ncx", Ncx(model, book)});
    entries.push_back({"OEBPS/" + std::string(kContentsFile), ContentsPage(model, book)});
    for (const DrillPosition& position : model.positions)
        entries.push_back({"OEBPS/" + position.bookPage, CardPage(book, position)});
    return entries;
}

// book.modified goes to the archive as well as into dcterms:modified, so both carry the same time.
std::string EpubPackage(const BookModel& model, const BookMetadata& book, std::string& reason) {
    return ZipArchive(EpubPackageEntries(model, book), book.modified, reason);
}
