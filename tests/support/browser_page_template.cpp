/*
 * Builds an expected browser page by reading the kept page and swapping three spans of it in turn,
 * title, count and card lines, leaving the rest as it was.
 */
#include "tests/support/browser_page_template.h"

#include <stdexcept>

#include "tests/support/file_bytes.h"

namespace {

// The replaced span starts with `from` and stops just before `to`, which stays in the page, so a
// replacement has to bring its own opening text.
std::string ReplaceBetween(std::string page, std::string_view from, std::string_view to,
                           std::string_view replacement) {
    const std::size_t start = page.find(from);
    const std::size_t end = start == std::string::npos ? start : page.find(to, start);
    if (end == std::string::npos)
        throw std::runtime_error("the kept page has no " + std::string(from));
    return page.replace(start, end - start, replacement);
}

}  // namespace

std::string KeptBrowserPage() {
    return ReadBytes(SQA_KEPT_BROWSER_PAGE);
}

std::string BrowserPageWith(std::string_view title, int count, std::string_view cardLines) {
    std::string page = ReplaceBetween(KeptBrowserPage(), "<title>", "\n<",
                                      "<title>" + std::string(title) + "</title>");
    page = ReplaceBetween(page, "var num=", "\n", "var num=" + std::to_string(count) + ";");
    return ReplaceBetween(page, "strq[0]=", "var index=", cardLines);
}
