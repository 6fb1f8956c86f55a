/*
 * Builds the texts of the book tree and writes them to folders that the caller names. The Append
 * functions add markup to the end of a string through XmlWriter, and the Write functions hand the
 * finished strings to WriteWholeFile. A store of N cards gives N + 1 card pages, for drill
 * positions 0 to N, and page numbers are one higher than positions. The contents page, NCX and OPF
 * must agree with that numbering and with CardPageFileName, or their links lead nowhere.
 */
#include "builder/epub_writer.h"

#include "builder/drill_sections.h"
#include "builder/file_output.h"
#include "builder/link_target.h"
#include "builder/padded_number.h"
#include "builder/xml_writer.h"
#include "core/card_store.h"

namespace {

// Leaves html and body open for kPageEnd to close. The card pages use &nbsp;, which plain XML does
// not define: it comes from the XHTML DTD named here.
constexpr std::string_view kPageHead =
    R"(<!DOCTYPE html PUBLIC "-//W3C//DTD XHTML 1.0 Transitional//EN" "http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd">
<html xmlns:idx="www.mobipocket.com" xmlns:mbp="www.mobipocket.com" xmlns:xlink="http://www.w3.org/1999/xlink" lang="en-us" xmlns="http://www.w3.org/1999/xhtml">
<head>
<meta http-equiv="content-type" content="text/html; charset=utf-8" />
<meta http-equiv="content-style-type" content="text/css" />
</head>
<body>
)";

constexpr std::string_view kPageEnd = "</body>\n</html>\n";

// Ends inside the rootfile tag, so that WriteContainerFile can add the full-path attribute;
// kContainerEnd supplies the last attribute and closes the tag.
constexpr std::string_view kContainerStart = R"(<?xml version="1.0"?>
<container version="1.0" xmlns="urn:oasis:names:tc:opendocument:xmlns:container">
<rootfiles>
<rootfile)";
constexpr std::string_view kContainerEnd =
    R"( media-type="application/oebps-package+xml"/>
</rootfiles>
</container>
)";

// Ends inside the first navPoint, the one for the contents page: AppendNcx must add its content
// element and close it before any section. Its playOrder of 000 comes before the sections, which
// start at 001.
constexpr std::string_view kNcxStart = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE ncx PUBLIC "-//NISO//DTD ncx 2005-1//EN" "http://www.daisy.org/z3986/2005/ncx-2005-1.dtd">
<ncx xmlns="http://www.daisy.org/z3986/2005/ncx/" version="2005-1">
<docTitle><text>contents</text></docTitle>
<navMap>
<navPoint id="c000" playOrder="000">
<navLabel><text>contents</text></navLabel>
)";

// Ends inside the metadata element, which AppendOpf closes after adding the title.
constexpr std::string_view kOpfStart = R"(<?xml version="1.0" encoding="utf-8"?>
<package xmlns="http://www.idpf.org/2007/opf" version="2.0">
<metadata xmlns:dc="http://purl.org/dc/elements/1.1/" xmlns:opf="http://www.idpf.org/2007/opf">
<dc:language>ja</dc:language>
)";

// The link to the card page of page `pageNumber`.
std::string CardPageLink(std::string_view outputName, int pageNumber) {
    // The link is made from the same function that names the file on disk, so a change to the
    // naming reaches both.
    return LinkTarget(CardPageFileName(outputName, pageNumber));
}

}  // namespace

const std::string_view kMimetypeText = "application/epub+zip\n";

const std::string_view kPageTemplateText =
    R"(<ade:template xmlns="http://www.w3.org/1999/xhtml" xmlns:ade="http://ns.adobe.com/2006/ade" xmlns:fo="http://www.w3.org/1999/XSL/Format">
<fo:layout-master-set>
<fo:simple-page-master master-name="single_column">
<fo:region-body margin-bottom="3pt" margin-top="3pt" margin-left="3pt" margin-right="3pt">
</fo:region-body>
</fo:simple-page-master>
</fo:layout-master-set>
<fo:simple-page-master master-name="three_column" margin-bottom="0.5em" margin-top="0.5em" margin-left="0.5em" margin-right="0.5em">
<fo:region-body column-count="3" column-gap="10pt">
</fo:region-body>
</fo:simple-page-master>
<ade:style>
<ade:styling-rule selector=".title_box" display="adobe-other-region" adobe-region="xsl-region-before">
</ade:styling-rule>
</ade:style>
</ade:template>
)";

// Page 7 of "quiz" is "quiz_0007.html". The zeros make the files sort by name in page order up to
// page 9999.
std::string CardPageFileName(std::string_view outputName, int pageNumber) {
    std::string name(outputName);
    name += '_';
    AppendPaddedNumber(name, pageNumber, 4, '0');
    name += ".html";
    return name;
}

void AppendContentsPage(std::string& out, std::string_view outputName, int count) {
    XmlWriter page(out);
    page.Raw(kPageHead).Raw("<a name=\"contents\">contents</a><br/><br/>\n<ul>\n");
    // Each section links to a page that exists: 25 cards give sections 1 to 3, which start at
    // pages 1, 11 and 21 of 26. With exactly 20 cards, section 3 starts at page 21, the last one.
    for (int section = 1; section <= ListedSections(count); ++section) {
        page.Raw("<li>")
            .StartTag("a")
            .Attribute("href", CardPageLink(outputName, FirstPageOfSection(section)))
            .Raw(">Section ")
            .Text(PaddedNumber(section, 0, ' '))
            .Raw("</a></li>\n");
    }
    page.Raw("</ul>\n").Raw(kPageEnd);
}

// Shows the card just passed, question and answer, and below it the next question alone. Position
// 12 is page 13 in section 2: it shows the card at index 11 and asks the question at index 12.
// Position 0 has no card behind it, so blanks stand there and index -1 is never read.
void AppendCardPage(std::string& out, int position) {
    const int pageNumber = position + 1;
    const bool cardPassed = position > 0;
    // Card texts keep the author's markup in this tree: they go in as raw markup.
    XmlWriter page(out);
    // StartTag and Attribute leave the tag open, so the Raw text after them has to begin with the
    // closing bracket.
    page.Raw(kPageHead)
        .StartTag("a")
        .Attribute("name", "number" + PaddedNumber(pageNumber, 4, '0'))
        .Raw(">&nbsp;</a><br/>\n<br/>")
        .Raw(cardPassed ? g_cardStore.questions[position - 1] : " ")
        .Raw("<br/><br/>\n")
        .Raw(cardPassed ? g_cardStore.answers[position - 1] : " ")
        .Raw("<br/><br/><br/>\n( Section&nbsp;")
        .Text(PaddedNumber(position / 10 + 1, 3, ' '))
        .Raw(".&nbsp;&nbsp;&nbsp;&nbsp;Number&nbsp;")
        .Text(PaddedNumber(pageNumber, 4, ' '))
        .Raw(". )<br/><br/>\n");
    // A full store has no slot past its last card: that page shows no next question.
    if (position < kMaxCards)
        page.Raw(g_cardStore.questions[position]);
    page.Raw("<br/><br/>\n").Raw(kPageEnd);
}

// Lists the contents page first and then one navPoint for each section, leading to the same first
// pages as the contents page does.
void AppendNcx(std::string& out, std::string_view outputName, int count) {
    XmlWriter ncx(out);
    ncx.Raw(kNcxStart)
        .StartTag("content")
        .Attribute("src", LinkTarget(std::string(outputName) + ".html"))
        .Raw(" />\n</navPoint>\n");
    for (int section = 1; section <= ListedSections(count); ++section) {
        // One number serves as both id and playOrder. The id takes the prefix "sec" because an XML
        // id may not begin with a digit: section 3 has id "sec003" and playOrder "003".
        const std::string number = PaddedNumber(section, 3, '0');
        ncx.StartTag("navPoint")
            .Attribute("id", "sec" + number)
            .Attribute("playOrder", number)
            .Raw(">\n<navLabel>")
            .Element("text", "Section " + PaddedNumber(section, 0, ' '))
            .Raw("</navLabel>\n")
            .StartTag("content")
            .Attribute("src", CardPageLink(outputName, FirstPageOfSection(section)))
            .Raw(" />\n</navPoint>\n");
    }
    ncx.Raw("</navMap>\n</ncx>\n");
}

// Lists the files of the book in the manifest and then gives their reading order in the spine. The
// two are tied by id: an idref in the spine has to match an item's id letter for letter, and
// toc="toc" names the NCX item.
void AppendOpf(std::string& out, std::string_view outputName, int count) {
    const std::string name(outputName);
    XmlWriter opf(out);
    opf.Raw(kOpfStart)
        .Element("dc:title", outputName)
        .Raw("\n</metadata>\n<manifest>\n")
        .StartTag("item")
        .Attribute("id", "toc")
        .Attribute("media-type", "application/x-dtbncx+xml")
        .Attribute("href", LinkTarget(name + ".ncx"))
        .Raw(" />\n")
        .Raw(
            "<item id=\"pagetemplate\" href=\"page-template.xpgt\" "
            "media-type=\"application/vnd.adobe-page-template+xml\" />\n")
        .StartTag("item")
        .Attribute("id", "contents")
        .Attribute("media-type", "application/xhtml+xml")
        .Attribute("href", LinkTarget(name + ".html"))
        .Raw(" />\n");
    // Runs to count + 1 because position 0 has a page of its own: 25 cards make pages 1 to 26.
    for (int page = 1; page <= count + 1; ++page) {
        opf.StartTag("item")
            .Attribute("id", "number" + PaddedNumber(page, 4, '0'))
            .Attribute("media-type", "application/xhtml+xml")
            .Attribute("href", CardPageLink(outputName, page))
            .Raw(" />\n");
    }
    opf.Raw("</manifest>\n<spine toc=\"toc\">\n<itemref idref=\"contents\" />\n");
    // Must cover the same pages as the manifest loop and pad the numbers alike. The order of these
    // entries is the order in which a reader turns the pages, after the contents page.
    for (int page = 1; page <= count + 1; ++page)
        opf.StartTag("itemref")
            .Attribute("idref", "number" + PaddedNumber(page, 4, '0'))
            .Raw(" />\n");
    opf.Raw("</spine>\n<guide>\n")
        .StartTag("reference")
        .Attribute("type", "toc")
        .Attribute("title", "contents")
        .Attribute("href", LinkTarget(name + ".html"))
        .Raw(" />\n</guide>\n</package>\n");
}

WriteStatus WriteMimetypeFile(const std::string& epubFolder) {
    return WriteWholeFile(JoinPath(epubFolder, "mimetype"), kMimetypeText);
}

// The full-path is counted from the root of the book and not from META-INF, so it starts with
// OEBPS/. It must name the OPF that WriteEpubContent writes.
WriteStatus WriteContainerFile(const std::string& metaInfFolder, const char* outputName) {
    std::string text;
    XmlWriter(text)
        .Raw(kContainerStart)
        .Attribute("full-path", LinkTarget(std::string("OEBPS/") + outputName + ".opf"))
        .Raw(kContainerEnd);
    return WriteWholeFile(JoinPath(metaInfFolder, "container.xml"), text);
}

// Writes the contents page, the card pages, the NCX, the OPF and the page template in that order,
// and stops at the first failure, whose status it returns. Files written before the failure are
// not removed here.
WriteStatus WriteEpubContent(const std::string& oebpsFolder, const char* outputName) {
    const std::string_view name(outputName);
    // Read once, so that the pages written and the pages listed in the contents, NCX and OPF rest
    // on the same count.
    const int count = g_cardStore.count;
    std::string text;
    AppendContentsPage(text, name, count);
    WriteStatus status = WriteWholeFile(JoinPath(oebpsFolder, std::string(name) + ".html"), text);

    std::string path;
    for (int position = 0; status.ok && position <= count; ++position) {
        // The buffer is reused for one file after another. The Append functions only add to its
        // end, so without clearing it each file would begin with the text of the one before.
        text.clear();
        AppendCardPage(text, position);
        path = JoinPath(oebpsFolder, CardPageFileName(name, position + 1));
        status = WriteWholeFile(path, text);
    }
    if (status.ok) {
        text.clear();
        AppendNcx(text, name, count);
        status = WriteWholeFile(JoinPath(oebpsFolder, std::string(name) + ".ncx"), text);
    }
    if (status.ok) {
        text.clear();
        AppendOpf(text, name, count);
        status = WriteWholeFile(JoinPath(oebpsFolder, std::string(name) + ".opf"), text);
    }
    if (status.ok)
        status = WriteWholeFile(JoinPath(oebpsFolder, "page-template.xpgt"), kPageTemplateText);
    return status;
}
