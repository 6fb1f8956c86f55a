/*
 * Turns a book model and its metadata into the entries of an EPUB 3 package and hands them to the
 * ZIP writer. The pages, the NCX and the package document are each built by a function that
 * appends to a local string through an XmlWriter and returns it. Contents page, NCX, manifest,
 * spine and entry list draw on the same model positions and file-name constants, so a file that is
 * added or renamed has to agree in each place that names it. The model needs at least one section
 * and one position, because the contents page reads the front of both lists.
 */
#include "builder/render/epub_book.h"

#include <string_view>

#include "builder/markup/card_markup.h"
#include "builder/markup/xml_writer.h"
#include "builder/render/card_page_labels.h"
#include "builder/render/epub_cover.h"

namespace {

// The full-path here has to equal the entry name that EpubPackageEntries gives the package
// document; a reading system finds the book through it.
constexpr std::string_view kContainer = R"(<?xml version="1.0" encoding="UTF-8"?>
<container version="1.0" xmlns="urn:oasis:names:tc:opendocument:xmlns:container">
<rootfiles>
<rootfile full-path="OEBPS/package.opf" media-type="application/oebps-package+xml"/>
</rootfiles>
</container>
)";

// An XML declaration is valid only at the very start of a document, so this is the first thing
// written to each page, the NCX and the package document.
constexpr std::string_view kXmlDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
// These names are relative to OEBPS/, where the documents that link to them stand too. Links use
// them as they are, and EpubPackageEntries puts "OEBPS/" in front for the archive.
constexpr std::string_view kContentsFile = "contents.xhtml";
constexpr std::string_view kStyleFile = "style.css";
constexpr std::string_view kCoverImageFile = "cover.svg";
constexpr std::string_view kCoverPageFile = "cover.xhtml";
constexpr std::string_view kContentsHeading = "Contents";

// Sizes and spacing only: no colour and no font family, so that the reading app's themes
// (dark, sepia) and the reader's own font and size apply. The borders take the text's
// colour.
constexpr std::string_view kStylesheet = R"(body {
  margin: 1em 6%;
  line-height: 1.45;
}
h1 {
  font-size: 1.6em;
  margin: 1.2em 0 0.8em;
}
nav ol {
  list-style: none;
  padding: 0;
}
nav li {
  margin: 0.5em 0;
}
p {
  margin: 0;
}
.question {
  font-size: 1.3em;
  font-weight: bold;
  margin-top: 1.2em;
}
.answer {
  font-size: 1.15em;
  margin-top: 0.6em;
  padding: 0.2em 0 0.2em 0.8em;
  border-left: 0.2em solid;
}
.answer:empty {
  border: none;
  padding: 0;
}
.next {
  margin-top: 2.2em;
  padding-top: 1em;
  border-top: 1px solid;
}
.status {
  font-size: 0.75em;
  margin-top: 3em;
  text-align: center;
}
.cover {
  margin: 0;
  text-align: center;
}
.cover img {
  max-width: 100%;
  max-height: 100vh;
}
)";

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

// The page's head and its body's start tag, of the stylesheet's `bodyStyle` when given.
void AppendPageStart(XmlWriter& page, const BookMetadata& book, std::string_view title,
                     std::string_view bodyStyle = {}) {
    // StartTag leaves its tag open so that attributes can follow, and the next Raw has to supply
    // the ">" or "/>". The language is given twice: xml:lang for XML parsers and lang for HTML
    // ones.
    page.Raw(kXmlDeclaration)
        .Raw("<!DOCTYPE html>\n")
        .StartTag("html")
        .Attribute("xmlns", "http://www.w3.org/1999/xhtml")
        .Attribute("xmlns:epub", "http://www.idpf.org/2007/ops")
        .Attribute("xml:lang", book.language)
        .Attribute("lang", book.language)
        .Raw(">\n<head>\n")
        .Element("title", title)
        .Raw("\n")
        .StartTag("link")
        .Attribute("rel", "stylesheet")
        .Attribute("type", "text/css")
        .Attribute("href", kStyleFile)
        .Raw("/>\n</head>\n")
        .StartTag("body");
    // The body tag is still open here; the class has to be added before the next line closes it.
    if (!bodyStyle.empty())
        page.Attribute("class", bodyStyle);
    page.Raw(">\n");
}

// Closes the body and html elements that AppendPageStart leaves open, so each page builder ends
// with it.
constexpr std::string_view kPageEnd = "</body>\n</html>\n";

// The contents page, which is the book's navigation document as well.
std::string ContentsPage(const BookModel& model, const BookMetadata& book) {
    std::string out;
    XmlWriter page(out);
    AppendPageStart(page, book, book.title);
    // EPUB 3 recognises the table of contents by epub:type "toc" on a nav element. The id is the
    // target of the "#toc" link in the landmarks below.
    page.StartTag("nav")
        .Attribute("epub:type", "toc")
        .Attribute("role", "doc-toc")
        .Attribute("id", "toc")
        .Raw(">\n");
    page.Element("h1", kContentsHeading).Raw("\n<ol>\n");
    // firstPosition is an index into model.positions and has to be in range. The NCX follows the
    // same index, so both tables of contents lead to the same pages.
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
        .Raw(">")
        .Text(kContentsHeading)
        .Raw("</a></li>\n<li>")
        .StartTag("a")
        .Attribute("epub:type", "bodymatter")
        .Attribute("href", model.positions.front().bookPage)
        .Raw(">")
        .Text(model.sections.front().label)
        .Raw("</a></li>\n</ol>\n</nav>\n")
        .Raw(kPageEnd);
    return out;
}

// A paragraph of the stylesheet's `style` that a screen reader announces by `label` before
// it reads the paragraph.
void AppendLabelledParagraph(XmlWriter& page, std::string_view style, std::string_view label) {
    // The role is needed for the label: ARIA does not allow aria-label on a plain paragraph. The
    // paragraph is left open, and the caller writes its content and the end tag.
    page.StartTag("p")
        .Attribute("class", style)
        .Attribute("role", "group")
        .Attribute("aria-label", label)
        .Raw(">");
}

// The card text goes through WriteCardXhtml rather than Text, which would show the author's inline
// markup as typed characters. Nothing is written between the tags besides the text, since even a
// space would keep the stylesheet's .answer:empty rule from matching and leave a border beside a
// blank answer.
void AppendCardParagraph(XmlWriter& page, std::string_view style, std::string_view label,
                         std::string_view cardText) {
    AppendLabelledParagraph(page, style, label);
    WriteCardXhtml(page, cardText);
    page.Raw("</p>\n");
}

// The page of drill position `position`: the card just passed, the next question, and
// last, in small print, the status line about that next card. Each part is labelled for a
// screen reader, which reads them in this order too.
std::string CardPage(const BookMetadata& book, const DrillPosition& position) {
    const CardPageLabels labels = CardPageLabelsFor(book.language);
    std::string out;
    XmlWriter page(out);
    // The page number sets the titles apart: page 12 of a book called "Capitals" is titled
    // "Capitals 12".
    AppendPageStart(page, book, book.title + " " + std::to_string(position.pageNumber));
    AppendCardParagraph(page, "question", labels.passedQuestion, position.passed.question);
    AppendCardParagraph(page, "answer", labels.passedAnswer, position.passed.answer);
    // This paragraph has two classes. It takes the size and weight of .question, but .next stands
    // later in the stylesheet with equal specificity, so its top margin of 2.2em wins over 1.2em.
    AppendCardParagraph(page, "question next", labels.nextQuestion, position.nextQuestion);
    // The status line is plain text and not a card text, so it is escaped by Text instead of going
    // through AppendCardParagraph.
    AppendLabelledParagraph(page, "status", labels.position);
    page.Text(position.statusLine).Raw("</p>\n");
    page.Raw(kPageEnd);
    return out;
}

// The cover page: the cover image alone, named for a screen reader.
std::string CoverPage(const BookModel& model, const BookMetadata& book) {
    std::string out;
    XmlWriter page(out);
    AppendPageStart(page, book, book.title, "cover");
    // The alternative text, such as "Capitals, 25 cards", is built the same way as the title
    // element inside the SVG, so both name the cover alike.
    page.Raw("<div>")
        .StartTag("img")
        .Attribute("src", kCoverImageFile)
        .Attribute("alt", book.title + ", " + CoverCardCount(model.cards.size()))
        .Raw("/></div>\n")
        .Raw(kPageEnd);
    return out;
}

// Writes one complete navPoint with nothing nested in it, which is why the NCX head can state a
// depth of 1. Each id has to be unique within the NCX.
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
    // The dtb:uid value has to be the same as the package document's dc:identifier, so both are
    // taken from book.identifier. The page counts are 0 because the NCX has no page list.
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
    // The contents page takes play order 1, so each section is moved up by one: section number 1
    // gets play order 2.
    AppendNavPoint(ncx, "contents", 1, kContentsHeading, kContentsFile);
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
    // The unique-identifier attribute refers to the id of the dc:identifier element, so "book-id"
    // has to stay the same in both. The manifest has to list each file of the package except
    // mimetype, the container file and this document itself; a new entry in EpubPackageEntries
    // therefore needs an item here. The properties "nav" and "cover-image" tell an EPUB 3 reader
    // which items play those parts.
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
        // Older reading systems find the cover by this name.
        .Raw("<meta name=\"cover\" content=\"cover-image\"/>\n")
        .Raw("</metadata>\n<manifest>\n")
        .StartTag("item")
        .Attribute("id", "contents")
        .Attribute("href", kContentsFile)
        .Attribute("media-type", "application/xhtml+xml")
        .Attribute("properties", "nav")
        .Raw("/>\n")
        .Raw("<item id=\"ncx\" href=\"toc.ncx\" media-type=\"application/x-dtbncx+xml\"/>\n")
        .StartTag("item")
        .Attribute("id", "style")
        .Attribute("href", kStyleFile)
        .Attribute("media-type", "text/css")
        .Raw("/>\n")
        .StartTag("item")
        .Attribute("id", "cover-image")
        .Attribute("href", kCoverImageFile)
        .Attribute("media-type", "image/svg+xml")
        .Attribute("properties", "cover-image")
        .Raw("/>\n")
        .StartTag("item")
        .Attribute("id", "cover")
        .Attribute("href", kCoverPageFile)
        .Attribute("media-type", "application/xhtml+xml")
        .Raw("/>\n");
    // The position ids share one XML id space with the fixed ids above, such as "contents", "ncx"
    // and "cover", and must not repeat any of them.
    for (const DrillPosition& position : model.positions) {
        opf.StartTag("item")
            .Attribute("id", position.id)
            .Attribute("href", position.bookPage)
            .Attribute("media-type", "application/xhtml+xml")
            .Raw("/>\n");
    }
    // The spine sets the reading order: cover, contents, then the card pages. Its toc attribute
    // names the manifest id of the NCX, which is how older readers find it.
    opf.Raw(
        "</manifest>\n<spine toc=\"ncx\">\n<itemref idref=\"cover\"/>\n"
        "<itemref idref=\"contents\"/>\n");
    // Each idref has to match a manifest id, so this loop runs over the same positions as the one
    // above. Their order in the model is the order in which the reader turns the pages.
    for (const DrillPosition& position : model.positions)
        opf.StartTag("itemref").Attribute("idref", position.id).Raw("/>\n");
    opf.Raw("</spine>\n</package>\n");
    return out;
}

}  // namespace

std::vector<ZipEntry> EpubPackageEntries(const BookModel& model, const BookMetadata& book) {
    std::vector<ZipEntry> entries;
    // The 8 counts the entries besides the card pages: mimetype, container, package document, NCX,
    // contents, stylesheet, cover image and cover page.
    entries.reserve(model.positions.size() + 8);
    // The EPUB container format wants this entry first in the archive, holding exactly this text
    // without a line feed.
    entries.push_back({"mimetype", "application/epub+zip", true});
    entries.push_back({"META-INF/container.xml", std::string(kContainer)});
    entries.push_back({"OEBPS/package.opf", PackageDocument(model, book)});
    entries.push_back({"OEBPS/toc.ncx", Ncx(model, book)});
    entries.push_back({"OEBPS/" + std::string(kContentsFile), ContentsPage(model, book)});
    for (const DrillPosition& position : model.positions)
        entries.push_back({"OEBPS/" + position.bookPage, CardPage(book, position)});
    entries.push_back({"OEBPS/" + std::string(kStyleFile), std::string(kStylesheet)});
    entries.push_back({"OEBPS/" + std::string(kCoverImageFile),
                       CoverSvg(book.title, model.cards.size(), book.language)});
    entries.push_back({"OEBPS/" + std::string(kCoverPageFile), CoverPage(model, book)});
    return entries;
}

// The archive gets the same modification time that the package document states in
// dcterms:modified. A failure of the ZIP writer is passed on in the Result.
Result<std::string> EpubPackage(const BookModel& model, const BookMetadata& book) {
    return ZipWriter(EpubPackageEntries(model, book), book.modified);
}
