#pragma once
// A small XML document reader. The node model keeps the XML declaration, comments and processing
// instructions as nodes and drops white space between elements, so children can be taken by position.
#include <cstddef>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace pugi {
struct xml_node_struct;
}

namespace eng::xml {

enum class NodeKind {
    Null,
    Document,
    Element,
    Text,
    CData,
    Comment,
    ProcessingInstruction,
    Declaration,
    Doctype
};

/// A readable name of a node kind for messages ("element", "comment", ...).
std::string_view kindName(NodeKind kind);

/// A malformed document: where the parser stopped and why.
class ParseError : public std::runtime_error {
  public:
    ParseError(int line, int column, std::ptrdiff_t offset, std::string description);
    int line() const { return line_; }
    int column() const { return column_; }
    std::ptrdiff_t offset() const { return offset_; }
    const std::string& description() const { return description_; }

  private:
    int line_;
    int column_;
    std::ptrdiff_t offset_;
    std::string description_;
};

/// An attribute as read from a document. The views point into the document (or into whatever the
/// caller built it from) and live as long as it. `line` is the line of the owning element, 0 if unknown.
class Attribute {
  public:
    Attribute(std::string_view name, std::string_view value, int line = 0)
        : name_(name), value_(value), line_(line) {}
    std::string_view name() const { return name_; }
    std::string_view value() const { return value_; }
    int line() const { return line_; }

  private:
    std::string_view name_;
    std::string_view value_;
    int line_;
};

namespace detail {
struct DocumentData;
}

/// A node of a document; a cheap handle, valid while its document lives. A default node is Null.
class Node {
  public:
    Node() = default;

    NodeKind kind() const;
    bool isNull() const { return node_ == nullptr; }
    bool isElement() const { return kind() == NodeKind::Element; }
    /// Element or instruction name; empty for other kinds.
    std::string_view name() const;
    /// Text of a text, comment or instruction node; empty for elements.
    std::string_view value() const;
    /// 1-based line where the node starts in the source text, 0 if unknown.
    int line() const;

    std::size_t childCount() const;
    /// The child at `index` in document order, or a Null node past the end.
    Node child(std::size_t index) const;
    std::vector<Node> children() const;

    /// The attribute `name`, or nothing when the node has none of that name.
    std::optional<Attribute> attribute(std::string_view name) const;
    std::vector<Attribute> attributes() const;

  private:
    friend class Document;
    Node(pugi::xml_node_struct* node, const detail::DocumentData* doc) : node_(node), doc_(doc) {}
    pugi::xml_node_struct* node_ = nullptr;
    const detail::DocumentData* doc_ = nullptr;
};

/// A parsed document. Movable; nodes stay valid across a move.
class Document {
  public:
    /// Parses `text`; throws ParseError with the line, column and the parser's description.
    static Document parse(std::string_view text);

    Document(Document&&) noexcept;
    Document& operator=(Document&&) noexcept;
    ~Document();

    /// The document node, whose children are the top-level nodes (declaration, root element, ...).
    Node root() const;

  private:
    Document();
    std::unique_ptr<detail::DocumentData> data_;
};

} // namespace eng::xml
