// A card text as well-formed XHTML phrasing content, for the packaged book. Authors put
// markup in cards; the book keeps the inline formatting and shows everything else as
// the author typed it, so that nothing in a card can run or break the page:
// - b i u s em strong small mark sup sub br span ruby rt rp stay elements, without their
//   attributes; rt and rp only directly inside a ruby, and a ruby only when it comes out
//   complete under the XHTML content model that book validators apply (else the whole
//   ruby, from its start tag to its end, is text as typed);
// - any other tag, a '<' that opens no tag and a '&' that starts no known character
//   reference are text, and so are both tags of an rt or rp outside a ruby;
// - elements left open are closed at the end of the card, other end tags that close
//   nothing are dropped;
// - bytes that are not UTF-8, and characters that XML 1.0 does not allow, become U+FFFD.
#pragma once

#include <string>
#include <string_view>

#include "builder/markup/xml_writer.h"

void WriteCardXhtml(XmlWriter& writer, std::string_view cardText);
std::string CardXhtml(std::string_view cardText);

// A card text for the pages that have always carried card texts as typed: the EPUB tree's
// pages (XML) and the browser page (HTML). A text without markup ('<' or '&') keeps its
// bytes, and for XML also without anything that XML cannot hold (a byte that is not
// UTF-8, a disallowed character, "]]>"); any other text is made by CardXhtml.
std::string CardMarkupForXml(std::string_view cardText);
std::string CardMarkupForHtml(std::string_view cardText);
