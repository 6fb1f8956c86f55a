// Markup appended to a string, with every text and attribute value escaped in one place.
// Fixed template text goes through Raw; names, card texts and anything else that comes
// from the user go through Text, Attribute or Element.
#pragma once

#include <string>
#include <string_view>

class XmlWriter {
  public:
    explicit XmlWriter(std::string& out) : out_(out) {}

    // Markup written as it is: only for the writers' own fixed template text.
    XmlWriter& Raw(std::string_view markup);
    // Character data, escaped.
    XmlWriter& Text(std::string_view text);
    // ` name="value"`, the value escaped; inside a start tag opened with Raw or StartTag.
    XmlWriter& Attribute(std::string_view name, std::string_view value);
    // `<name`, to be followed by attributes and then Raw(">") or Raw("/>").
    XmlWriter& StartTag(std::string_view name);
    XmlWriter& Open(std::string_view name);   // `<name>`
    XmlWriter& Close(std::string_view name);  // `</name>`
    // `<name>text</name>`, the text escaped.
    XmlWriter& Element(std::string_view name, std::string_view text);

  private:
    std::string& out_;
};
