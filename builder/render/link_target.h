// File names as they stand in a link (href, src, full-path): a relative URL, in which
// '#' starts a fragment, '?' a query and '%' an escape. Those three are percent-encoded,
// every other byte stays, so a name without them reads exactly as the file is named.
#pragma once

#include <string>
#include <string_view>

void AppendLinkTarget(std::string& out, std::string_view fileName);
std::string LinkTarget(std::string_view fileName);
