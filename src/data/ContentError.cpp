/*
 * Composes the message once, in the constructor, and keeps its parts, so inResource can build a
 * fresh message with the resource name in front.
 */
#include "data/ContentError.h"

namespace data {

namespace {
std::string compose(const std::string& problem, int line, int column, const std::string& resource) {
    std::string s;
    if (!resource.empty()) s += resource + ": ";
    if (line > 0) {
        s += "line " + std::to_string(line);
        if (column > 0) s += ", column " + std::to_string(column);
        s += ": ";
    }
    return s + problem;
}
} // namespace

// The base is initialised before the members, so compose reads problem and resource before they
// are moved from.
ContentError::ContentError(std::string problem, int line, int column, std::string resource)
    : std::runtime_error(compose(problem, line, column, resource)), problem_(std::move(problem)), line_(line),
      column_(column), resource_(std::move(resource)) {}

ContentError ContentError::inResource(std::string resource) const {
    return ContentError(problem_, line_, column_, std::move(resource));
}

} // namespace data
