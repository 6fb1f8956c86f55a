#include "builder/markup/xml_writer.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Names and texts go in escaped wherever they stand; template markup goes in as it is.
TEST(XmlWriterTest, EscapesTextAndAttributeValuesButNotRawMarkup) {
    const std::string hostile = "<>'\"&\x04\r\n\t";
    const std::string escaped = "&lt;&gt;'&quot;&amp;\x04\r\n\t";
    std::string out;
    XmlWriter(out)
        .Raw("<!-- raw & <kept> -->")
        .StartTag("a")
        .Attribute("href", hostile)
        .Raw(">")
        .Text(hostile)
        .Close("a")
        .Element("title", hostile)
        .Open("p")
        .Close("p");
    EXPECT_EQ(out, "<!-- raw & <kept> --><a href=\"" + escaped + "\">" + escaped + "</a><title>" +
                       escaped + "</title><p></p>");
}

}  // namespace
