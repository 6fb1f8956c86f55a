/*
 * Joins, normalises and splits paths purely as text, so a ".." is resolved by the spelling of the
 * path and not by where a link leads.
 */
#include "builder/common/path_name.h"

#include <vector>

std::string JoinPath(std::string_view folder, std::string_view name) {
    std::string path(folder);
    // An empty folder adds no separator, since that would turn a relative name into one under the
    // root.
    if (!path.empty() && path.back() != '/')
        path += '/';
    path += name;
    return path;
}

std::string LexicallyNormalPath(std::string_view path) {
    const bool absolute = path.starts_with('/');
    std::vector<std::string_view> components;
    while (!path.empty()) {
        const std::size_t slash = path.find('/');
        const std::string_view component = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        if (component.empty() || component == ".")
            continue;
        // A ".." cancels only a named component before it. In "a/../../b" the first one removes a,
        // the second finds nothing to remove and is kept, giving "../b"; in "/../b" it is dropped,
        // giving "/b".
        if (component == ".." && !components.empty() && components.back() != "..") {
            components.pop_back();
        } else if (component != ".." || !absolute) {
            components.push_back(component);
        }
    }
    std::string normal = absolute ? "/" : "";
    for (std::size_t i = 0; i < components.size(); ++i) {
        if (i > 0)
            normal += '/';
        normal += components[i];
    }
    return normal;
}

std::string LastPathName(std::string_view normalPath) {
    std::string last = LastPathComponent(normalPath);
    return last == "." || last == ".." ? std::string() : last;
}

std::string LastPathComponent(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}
