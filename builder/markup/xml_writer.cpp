/*
 * Builds markup by appending to the caller's string, each call returning the writer so that calls
 * chain. Nothing checks nesting or an unfinished start tag: the order of calls is the caller's to
 * keep.
 */
#include "builder/markup/xml_writer.h"

#include "builder/markup/markup_escape.h"

XmlWriter& XmlWriter::Raw(std::string_view markup) {
    out_ += markup;
    return *this;
}

XmlWriter& XmlWriter::Text(std::string_view text) {
    AppendEscapedMarkup(out_, text);
    return *this;
}

// Only the value is escaped; the name goes out as given, so it must be a fixed one.
XmlWriter& XmlWriter::Attribute(std::string_view name, std::string_view value) {
    out_ += ' ';
    out_ += name;
    out_ += "=\"";
    AppendEscapedMarkup(out_, value);
    out_ += '"';
    return *this;
}

XmlWriter& XmlWriter::StartTag(std::string_view name) {
    out_ += '<';
    out_ += name;
    return *this;
}

XmlWriter& XmlWriter::Open(std::string_view name) {
    return StartTag(name).Raw(">");
}

XmlWriter& XmlWriter::Close(std::string_view name) {
    out_ += "</";
    out_ += name;
    out_ += '>';
    return *this;
}

XmlWriter& XmlWriter::Element(std::string_view name, std::string_view text) {
    return Open(name).Text(text).Close(name);
}
