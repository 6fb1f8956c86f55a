/*
 * Card texts, which may hold HTML, are turned into markup and compared byte for byte with what is
 * expected. CardXhtml is checked against two tables, one here and one in a data file.
 * CardMarkupForXml and CardMarkupForHtml are then checked against CardXhtml, whose output they
 * must give wherever they do not return the text unchanged, so a fault in CardXhtml is best looked
 * for in its own tables first.
 */
#include "builder/markup/card_markup.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "tests/builder/builder_test_support.h"

namespace {

// One input and its exact output; the name is printed when they differ. The texts are std::string
// because one row holds a NUL byte, at which a C string would end.
struct MarkupCase {
    const char* name;
    std::string card;
    std::string xhtml;
};

// In the crossed row the end tag of b closes the open i first, so y stands outside both, and the
// late end tag of i matches nothing and is dropped. Bad bytes are replaced one by one with U+FFFD
// (EF BF BD): the cut sequence E6 97 gives two of them. Where a hex escape comes before a letter
// such as b, the literal is split, or the letter would be read as another hex digit.
const MarkupCase kCases[] = {
    // kept elements lose their attributes; names are case-insensitive
    {"plain text", "the cat", "the cat"},
    {"inline elements", "<b>bold</b> <I>it</I> <em>e</em>", "<b>bold</b> <i>it</i> <em>e</em>"},
    {"attributes dropped", "<span class=\"x\" onclick='go()'>a</span>", "<span>a</span>"},
    {"quoted > inside an attribute", "<b title=\"a>b\">x</b>", "<b>x</b>"},
    {"br in every spelling", "a<br>b<br/>c<BR />d</br>", "a<br/>b<br/>c<br/>d"},
    {"every other kept element",
     "<u>u</u><S>s</S><strong>st</strong><small>sm</small><mark>m</mark><sup>1</sup><sub>2</sub>",
     "<u>u</u><s>s</s><strong>st</strong><small>sm</small><mark>m</mark><sup>1</sup><sub>2</sub>"},
    {"names that only begin as a kept one's", "<bdi>x</bdi><subx>y",
     "&lt;bdi&gt;x&lt;/bdi&gt;&lt;subx&gt;y"},
    {"ruby with annotations", "<ruby>\xE6\xBC\xA2<rp>(</rp><rt>kan</rt><rp>)</rp></ruby>",
     "<ruby>\xE6\xBC\xA2<rp>(</rp><rt>kan</rt><rp>)</rp></ruby>"},
    {"an annotation ends the one before", "<ruby>a<rt>x<rt>y</ruby>",
     "<ruby>a<rt>x</rt><rt>y</rt></ruby>"},
    // everything else is shown as typed
    {"script", "<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;"},
    {"img onerror", "<img src=x onerror=alert(1)>", "&lt;img src=x onerror=alert(1)&gt;"},
    {"unknown tag in a question", "What does <div> do?", "What does &lt;div&gt; do?"},
    {"comment", "<!-- c -->", "&lt;!-- c --&gt;"},
    {"unclosed <", "a < b and <b", "a &lt; b and &lt;b"},
    {"unterminated quote", "<b title=\"x>y", "&lt;b title=&quot;x&gt;y"},
    {"CDATA end", "]]>", "]]&gt;"},
    // nesting is mended
    {"unclosed elements closed at the end", "<b><i>x", "<b><i>x</i></b>"},
    {"stray end tags dropped", "x</b></span>y", "xy"},
    {"crossed elements", "<b><i>x</b>y</i>", "<b><i>x</i></b>y"},
    {"self-closed start is a start, as in HTML", "<b/>x", "<b>x</b>"},
    // character references
    {"bare ampersand", "Q&A & more", "Q&amp;A &amp; more"},
    {"known references", "&eacute;&amp;&lt;&#65;&#x42;", "\xC3\xA9&amp;&lt;AB"},
    {"unknown or disallowed references stay text", "&nosuch; &#0; &#xD800; &#x110000;",
     "&amp;nosuch; &amp;#0; &amp;#xD800; &amp;#x110000;"},
    // bytes XML cannot hold
    {"control bytes",
     std::string("a\x01"
                 "b\x1F"
                 "c\x7F",
                 6) +
         std::string(1, '\0'),
     "a\xEF\xBF\xBD"
     "b\xEF\xBF\xBD"
     "c\x7F\xEF\xBF\xBD"},
    {"tab and line feed stay", "a\tb\nc", "a\tb\nc"},
    {"CP932 bytes that are not UTF-8", "\x82\xA0\x93\xFA",
     "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
    {"overlong and surrogate forms", "\xC0\xAF \xED\xA0\x80",
     "\xEF\xBF\xBD\xEF\xBF\xBD \xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
    {"noncharacter U+FFFE", "\xEF\xBF\xBE", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
    {"a cut sequence at the end", "ab\xE6\x97", "ab\xEF\xBF\xBD\xEF\xBF\xBD"},
    {"four-byte characters stay", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
};

TEST(CardMarkupTest, CardTextsBecomeWellFormedXhtml) {
    for (const MarkupCase& row : kCases)
        EXPECT_EQ(CardXhtml(row.card), row.xhtml) << row.name;
}

// The tree's pages and the browser page carried card texts as typed: a text without markup
// keeps its bytes there, and only a text with markup, or (in XML) with what XML cannot
// hold, is made by the sanitiser.
TEST(CardMarkupTest, PlainCardTextsKeepTheirBytesInTheTreeAndThePage) {
    // There are two flags because XML is stricter: a CDATA end, a control byte or bytes that are
    // not UTF-8 rule out only the XML text, while a kept tag or an ampersand rules out both.
    const struct {
        const char* name;
        std::string card;
        bool keptInXml;
        bool keptInHtml;
    } cases[] = {
        {"plain", "the cat", true, true},
        {"quotes, '>' and a backslash", "a > b \"c\" 'd' \\", true, true},
        {"UTF-8", "\xE6\xBC\xA2 caf\xC3\xA9", true, true},
        {"empty", "", true, true},
        {"kept inline element", "<b>bold</b>", false, false},
        {"ampersand", "Q&A", false, false},
        {"CDATA end", "a]]>b", false, true},
        {"control byte",
         "a\x01"
         "b",
         false, true},
        {"CP932 bytes", "\x93\xFA\x96\x7B", false, true},
    };
    for (const auto& row : cases) {
        // The row with quotes shows that the text really bypasses CardXhtml, which would escape
        // its > and double quotes.
        EXPECT_EQ(CardMarkupForXml(row.card), row.keptInXml ? row.card : CardXhtml(row.card))
            << row.name;
        EXPECT_EQ(CardMarkupForHtml(row.card), row.keptInHtml ? row.card : CardXhtml(row.card))
            << row.name;
    }
    // Written out in full, so that these two results do not rest on CardXhtml alone.
    EXPECT_EQ(CardMarkupForXml("a]]>b"), "a]]&gt;b");
    EXPECT_EQ(CardMarkupForXml("<b>bold</b>"), "<b>bold</b>");
}

// The ruby table is shared with the test that puts every shape through epubcheck.
TEST(CardMarkupTest, RubyIsKeptOnlyWhenComplete) {
    // Each row of the table is a card text, a tab and the XHTML expected for it.
    std::istringstream table(ReadBytes(TestDataPath("ruby_shapes.txt")));
    int rows = 0;
    std::string line;
    while (std::getline(table, line)) {
        if (line.empty() || line.front() == '#')
            continue;
        // The first tab divides the row, so a card text in this table cannot hold one. Without a
        // tab the test stops here: npos + 1 wraps to 0, and the whole line would be taken as the
        // expected output.
        const std::size_t tab = line.find('\t');
        ASSERT_NE(tab, std::string::npos) << line;
        const std::string card = line.substr(0, tab);
        EXPECT_EQ(CardXhtml(card), line.substr(tab + 1)) << card;
        ++rows;
    }
    // A table that is empty or cut short would otherwise pass with few rows checked or none.
    EXPECT_GE(rows, 13);
}

}  // namespace
