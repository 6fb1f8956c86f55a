/*
 * Builds the loose files of an EPUB 2 tree in memory, as a list of paths and bytes, without
 * packing or writing them. EpubTree adds the files one after another, and a helper for each kind
 * of file appends its text to the bytes of the entry just added. The model gives a file's name in
 * one form for its path and another for links to it; hrefs take the link form. EpubTreeNames works
 * out the same set of paths from the output name and card count alone, so a change to the files or
 * their naming has to be made in both.
 */
#include "builder/render/epub_tree.h"

#include <algorithm>

#include "builder/markup/card_markup.h"
#include "builder/markup/markup_escape.h"
#include "builder/markup/xml_writer.h"
#include "builder/render/padded_number.h"
#include "core/quiz_limits.h"

namespace {

// The DOCTYPE does more than name the version: it brings in the DTD that defines &nbsp;, which the
// card pages use and plain XML does not know. The body is left open for kPageEnd to close.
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

// Stops inside the rootfile tag so that ContainerFile can add the full-path attribute;
// kContainerEnd then closes the tag.
constexpr std::string_view kContainerStart = R"(<?xml version="1.0"?>
<container version="1.0" xmlns="urn:oasis:names:tc:opendocument:xmlns:container">
<rootfiles>
<rootfile)";
constexpr std::string_view kContainerEnd =
    R"( media-type="application/oebps-package+xml"/>
</rootfiles>
</container>
)";

// Ends inside the first navPoint, after its label. AppendNcx has to write the content element and
// close the navPoint before it adds any sections.
constexpr std::string_view kNcxStart = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE ncx PUBLIC "-//NISO//DTD ncx 2005-1//EN" "http://www.daisy.org/z3986/2005/ncx-2005-1.dtd">
<ncx xmlns="http://www.daisy.org/z3986/2005/ncx/" version="2005-1">
<docTitle><text>contents</text></docTitle>
<navMap>
<navPoint id="c000" playOrder="000">
<navLabel><text>contents</text></navLabel>
)";

// Leaves the metadata element open, so that AppendOpf can add the title and close it.
constexpr std::string_view kOpfStart = R"(<?xml version="1.0" encoding="utf-8"?>
<package xmlns="http://www.idpf.org/2007/opf" version="2.0">
<metadata xmlns:dc="http://purl.org/dc/elements/1.1/" xmlns:opf="http://www.idpf.org/2007/opf">
<dc:language>ja</dc:language>
)";

// The status line with each no-break space as the tree's pages write it.
std::string StatusLineMarkup(std::string_view statusLine) {
    // Works through the line byte by byte: "3", a no-break space and "4" become "3&nbsp;4". The
    // search string must not be empty, or it would match everywhere and the position would never
    // advance. Characters of several bytes are passed on one byte at a time, which relies on the
    // escaping to leave such bytes as they are.
    std::string markup;
    for (std::size_t at = 0; at < statusLine.size();) {
        if (statusLine.substr(at).starts_with(kNoBreakSpace)) {
            markup += "&nbsp;";
            at += kNoBreakSpace.size();
        } else {
            AppendEscapedMarkup(markup, statusLine.substr(at, 1));
            ++at;
        }
    }
    return markup;
}

constexpr std::string_view kMimetypeText = "application/epub+zip\n";

// Written unchanged as OEBPS/page-template.xpgt, the name that the manifest in AppendOpf and the
// list in EpubTreeNames repeat.
constexpr std::string_view kPageTemplateText =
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

// Links each section to the page of its first drill position; firstPosition has to be a valid
// index into model.positions.
void AppendContentsPage(std::string& out, const BookModel& model) {
    XmlWriter page(out);
    page.Raw(kPageHead).Raw("<a name=\"contents\">contents</a><br/><br/>\n<ul>\n");
    for (const BookSection& section : model.sections) {
        page.Raw("<li>")
            .StartTag("a")
            .Attribute("href", model.positions[section.firstPosition].treeLink)
            .Raw(">")
            .Text(section.label)
            .Raw("</a></li>\n");
    }
    page.Raw("</ul>\n").Raw(kPageEnd);
}

void AppendCardPage(std::string& out, const DrillPosition& position) {
    // Card texts keep the author's inline markup; anything else in them shows as typed.
    XmlWriter page(out);
    // Where no card has been passed, a space stands in for the question and the answer, and the
    // line breaks around them stay. CardMarkupForXml and StatusLineMarkup return finished markup,
    // so it is added with Raw; Text would escape it a second time.
    page.Raw(kPageHead)
        .StartTag("a")
        .Attribute("name", position.id)
        .Raw(">&nbsp;</a><br/>\n<br/>")
        .Raw(position.cardPassed ? CardMarkupForXml(position.passed.question) : " ")
        .Raw("<br/><br/>\n")
        .Raw(position.cardPassed ? CardMarkupForXml(position.passed.answer) : " ")
        .Raw("<br/><br/><br/>\n")
        .Raw(StatusLineMarkup(position.statusLine))
        .Raw("<br/><br/>\n")
        .Raw(CardMarkupForXml(position.nextQuestion))
        .Raw("<br/><br/>\n")
        .Raw(kPageEnd);
}

void AppendNcx(std::string& out, const BookModel& model) {
    XmlWriter ncx(out);
    // Completes the contents navPoint that kNcxStart leaves open.
    ncx.Raw(kNcxStart)
        .StartTag("content")
        .Attribute("src", model.treeContents.link)
        .Raw(" />\n</navPoint>\n");
    // Play orders are padded to three digits and follow on from the "000" of the contents: section
    // 1 gets "001".
    for (const BookSection& section : model.sections) {
        ncx.StartTag("navPoint")
            .Attribute("id", section.navPointId)
            .Attribute("playOrder", PaddedNumber(section.number, 3, '0'))
            .Raw(">\n<navLabel>")
            .Element("text", section.label)
            .Raw("</navLabel>\n")
            .StartTag("content")
            .Attribute("src", model.positions[section.firstPosition].treeLink)
            .Raw(" />\n</navPoint>\n");
    }
    ncx.Raw("</navMap>\n</ncx>\n");
}

// The manifest id "toc" of the NCX is what the spine's toc attribute refers to, and "contents" is
// referred to by the first itemref; each pair has to change together.
void AppendOpf(std::string& out, const BookModel& model) {
    XmlWriter opf(out);
    opf.Raw(kOpfStart)
        .Element("dc:title", model.outputName)
        .Raw("\n</metadata>\n<manifest>\n")
        .StartTag("item")
        .Attribute("id", "toc")
        .Attribute("media-type", "application/x-dtbncx+xml")
        .Attribute("href", model.treeNcx.link)
        .Raw(" />\n")
        .Raw(
            "<item id=\"pagetemplate\" href=\"page-template.xpgt\" "
            "media-type=\"application/vnd.adobe-page-template+xml\" />\n")
        .StartTag("item")
        .Attribute("id", "contents")
        .Attribute("media-type", "application/xhtml+xml")
        .Attribute("href", model.treeContents.link)
        .Raw(" />\n");
    for (const DrillPosition& position : model.positions) {
        opf.StartTag("item")
            .Attribute("id", position.id)
            .Attribute("media-type", "application/xhtml+xml")
            .Attribute("href", position.treeLink)
            .Raw(" />\n");
    }
    opf.Raw("</manifest>\n<spine toc=\"toc\">\n<itemref idref=\"contents\" />\n");
    // The spine repeats the manifest's position ids in drill order, after the contents page, and
    // so sets the order of reading.
    for (const DrillPosition& position : model.positions)
        opf.StartTag("itemref").Attribute("idref", position.id).Raw(" />\n");
    opf.Raw("</spine>\n<guide>\n")
        .StartTag("reference")
        .Attribute("type", "toc")
        .Attribute("title", "contents")
        .Attribute("href", model.treeContents.link)
        .Raw(" />\n</guide>\n</package>\n");
}

std::string ContainerFile(const BookModel& model) {
    std::string text;
    // The temporary writer appends straight to text, so the string is complete when the statement
    // ends.
    XmlWriter(text)
        .Raw(kContainerStart)
        .Attribute("full-path", "OEBPS/" + model.treeOpf.link)
        .Raw(kContainerEnd);
    return text;
}

}  // namespace

std::vector<OutputFile> EpubTree(const BookModel& model) {
    std::vector<OutputFile> files;
    // The 6 counts the files besides the card pages: mimetype, container, contents, NCX, package
    // document and page template.
    files.reserve(model.positions.size() + 6);
    files.push_back({"mimetype", std::string(kMimetypeText)});
    files.push_back({"META-INF/container.xml", ContainerFile(model)});
    // Each file's bytes are appended where the file already stands in the list.
    const auto added = [&files](const std::string& name) -> std::string& {
        // The reference returned is good only until the list may grow again, so each caller fills
        // the bytes before the next file is added.
        files.push_back({"OEBPS/" + name, {}});
        return files.back().bytes;
    };
    AppendContentsPage(added(model.treeContents.file), model);
    for (const DrillPosition& position : model.positions)
        AppendCardPage(added(position.treePage), position);
    AppendNcx(added(model.treeNcx.file), model);
    AppendOpf(added(model.treeOpf.file), model);
    files.push_back({"OEBPS/page-template.xpgt", std::string(kPageTemplateText)});
    return files;
}

std::vector<std::string> EpubTreeNames(std::string_view outputName, int cards) {
    const std::string oebps = "OEBPS/" + std::string(outputName);
    // There is one page more than there are cards: 2 cards give 3 pages, and 0 or a negative count
    // gives 1. Counts above kMaxCards are treated as kMaxCards.
    const int positions = std::clamp(cards, 0, kMaxCards) + 1;
    // The fixed names come first and the card pages last, unlike the order in EpubTree, so the two
    // lists can be compared by name but not by index.
    std::vector<std::string> names = {"mimetype",      "META-INF/container.xml",
                                      oebps + ".html", oebps + ".ncx",
                                      oebps + ".opf",  "OEBPS/page-template.xpgt"};
    names.reserve(names.size() + static_cast<std::size_t>(positions));
    // Pages are numbered from 1 with four digits: output name "quiz" with 2 cards gives
    // OEBPS/quiz_0001.html to OEBPS/quiz_0003.html.
    for (int page = 1; page <= positions; ++page)
        names.push_back(oebps + '_' + PaddedNumber(page, 4, '0') + ".html");
    return names;
}
