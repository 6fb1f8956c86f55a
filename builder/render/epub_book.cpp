#include "builder/render/epub_book.h"

#include <string_view>

#include "builder/render/card_markup.h"
#include "builder/render/card_page_labels.h"
#include "builder/render/xml_writer.h"

namespace {

constexpr std::string_view kContainer = R"(<?xml version="1.0" encoding="UTF-8"?>
<container version="1.0" xmlns="urn:oasis:names:tc:opendocument:xmlns:container">
<rootfiles>
<rootfile full-path="OEBPS/package.opf" media-type="application/oebps-package+xml"/>
</rootfiles>
</container>
)";

constexpr std::string_view kXmlDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
constexpr std::string_view kContentsFile = "contents.xhtml";

// What the book says about its accessibility. The claim of conformance is the kit's own,
// made for the structure that it lays out; what a card holds is the author's.
constexpr std::string_view kAccessibilityMetadata =
    R"(<meta property="schema:accessMode">textual</meta>
<meta property="schema:accessModeSufficient">textual</meta>
<meta property="schema:accessibilityFeature">structuralNavigation</meta>
<meta property="schema:accessibilityFeature">tableOfContents</meta>
<meta property="schema:accessibilityFeature">readingOrder</meta>
<meta property="schema:accessibilityFeature">displayTransformability</meta>
<meta property="schema:accessibilityHazard">none</meta>
<meta property="schema:accessibilitySummary" xml:lang="en">A flash-card drill in text, one page per step: each page gives the card just passed (question, then answer), the position and the next question, so that turning the pages steps through the cards in order.</meta>
<meta property="dcterms:conformsTo" id="conformance">EPUB Accessibility 1.1 - WCAG 2.2 Level AA</meta>
<meta property="a11y:certifiedBy" refines="#conformance">SQA drill kit (Zandel)</meta>
)";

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
    page.StartTag("nav")
        .Attribute("epub:type", "toc")
        .Attribute("role", "doc-toc")
        .Attribute("id", "toc")
        .Raw(">\n");
    page.Element("h1", "contents").Raw("\n<ol>\n");
    for (const BookSection& section : model.sections) {
        page.Raw("<li>")
            .StartTag("a")
            .Attribute("href", model.positions[section.firstPosition].bookPage)
            .Raw(">")
            .Text(section.label)
            .Raw("</a></li>\n");
    }
    page.Raw("</ol>\n</nav>\n");
    // Where a reading system's "go to" menu leads: the contents, and the first card page.
    page.Raw("<nav epub:type=\"landmarks\" hidden=\"hidden\">\n<ol>\n<li>")
        .StartTag("a")
        .Attribute("epub:type", "toc")
        .Attribute("href", std::string(kContentsFile) + "#toc")
        .Raw(">contents</a></li>\n<li>")
        .StartTag("a")
        .Attribute("epub:type", "bodymatter")
        .Attribute("href", model.positions.front().bookPage)
        .Raw(">")
        .Text(model.sections.front().label)
        .Raw("</a></li>\n</ol>\n</nav>\n")
        .Raw(kPageEnd);
    return out;
}

// A paragraph that a screen reader announces by `label` before it reads the paragraph.
void AppendLabelledParagraph(XmlWriter& page, std::string_view label) {
    page.StartTag("p").Attribute("role", "group").Attribute("aria-label", label).Raw(">");
}

void AppendCardParagraph(XmlWriter& page, std::string_view label, std::string_view cardText) {
    AppendLabelledParagraph(page, label);
    WriteCardXhtml(page, cardText);
    page.Raw("</p>\n");
}

// The page of drill position `position`, laid out as the tree's card page: the card just
// passed, the status line, the next question. Each part is labelled for a screen reader.
std::string CardPage(const BookMetadata& book, const DrillPosition& position) {
    const CardPageLabels labels = CardPageLabelsFor(book.language);
    std::string out;
    XmlWriter page(out);
    AppendPageStart(page, book, book.title + " " + std::to_string(position.pageNumber));
    AppendCardParagraph(page, labels.passedQuestion, position.passed.question);
    AppendCardParagraph(page, labels.passedAnswer, position.passed.answer);
    AppendLabelledParagraph(page, labels.position);
    page.Text(position.statusLine).Raw("</p>\n");
    AppendCardParagraph(page, labels.nextQuestion, position.nextQuestion);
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

std::string Ncx(const BookModel& model, const BookMetadata& book) {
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
    for (const BookSection& section : model.sections) {
        AppendNavPoint(ncx, section.navPointId, section.number + 1, section.label,
                       model.positions[section.firstPosition].bookPage);
    }
    ncx.Raw("</navMap>\n</ncx>\n");
    return out;
}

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
        .Raw("</meta>\n")
        .Raw(kAccessibilityMetadata)
        .Raw("</metadata>\n<manifest>\n")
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
    for (const DrillPosition& position : model.positions)
        opf.StartTag("itemref").Attribute("idref", position.id).Raw("/>\n");
    opf.Raw("</spine>\n</package>\n");
    return out;
}

}  // namespace

std::vector<ZipEntry> EpubPackageEntries(const BookModel& model, const BookMetadata& book) {
    std::vector<ZipEntry> entries;
    entries.reserve(model.positions.size() + 5);
    entries.push_back({"mimetype", "application/epub+zip", true});
    entries.push_back({"META-INF/container.xml", std::string(kContainer)});
    entries.push_back({"OEBPS/package.opf", PackageDocument(model, book)});
    entries.push_back({"OEBPS/toc.ncx", Ncx(model, book)});
    entries.push_back({"OEBPS/" + std::string(kContentsFile), ContentsPage(model, book)});
    for (const DrillPosition& position : model.positions)
        entries.push_back({"OEBPS/" + position.bookPage, CardPage(book, position)});
    return entries;
}

std::string EpubPackage(const BookModel& model, const BookMetadata& book, std::string& reason) {
    return ZipArchive(EpubPackageEntries(model, book), book.modified, reason);
}
