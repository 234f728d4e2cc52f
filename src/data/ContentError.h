#pragma once
// Content that the game ships but cannot read: the message names the resource, the line when known,
// and what is wrong ("xml/levels: line 3: level list holds a comment, expected an element").
#include <stdexcept>
#include <string>

namespace data {

class ContentError : public std::runtime_error {
  public:
    explicit ContentError(std::string problem, int line = 0, int column = 0, std::string resource = {});

    const std::string& problem() const { return problem_; }
    /// 1-based line and column in the resource text, 0 when not known.
    int line() const { return line_; }
    int column() const { return column_; }
    /// The resource name, empty when the text did not come from a resource.
    const std::string& resource() const { return resource_; }

    /// The same error, told as coming from `resource`.
    ContentError inResource(std::string resource) const;

  private:
    std::string problem_;
    int line_;
    int column_;
    std::string resource_;
};

} // namespace data
