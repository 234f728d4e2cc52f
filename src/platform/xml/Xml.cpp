/*
 * Reads XML through pugixml and keeps that library out of the public header. Parsing fills a
 * DocumentData, which the Document owns through a unique_ptr; nodes and attributes are views that
 * own nothing. Each node carries the parser's node pointer and a pointer to the DocumentData,
 * which it needs to turn offsets into line numbers. Moving a Document hands over the same heap
 * object, which is why existing nodes survive the move.
 */
#include "platform/xml/Xml.h"

#include "platform/core/Resources.h"

#include <algorithm>
#include <pugixml.hpp>

namespace eng::xml {

namespace detail {
// Holds the parsed tree and the line index of its source. Both must come from the same text, or
// the offsets would map to wrong lines.
struct DocumentData {
    pugi::xml_document doc;
    // Offsets where each line starts, to turn the parser's offsets into line numbers.
    std::vector<std::ptrdiff_t> lineStarts;

    // The list starts with offset 0 even for empty text, so position can step back one entry for
    // any offset from 0 up. Only '\n' ends a line, so "\r\n" counts once.
    void indexLines(std::string_view text) {
        lineStarts.assign(1, 0);
        for (std::size_t i = 0; i < text.size(); ++i)
            if (text[i] == '\n') lineStarts.push_back(static_cast<std::ptrdiff_t>(i + 1));
    }
    // 1-based line and column of `offset`.
    std::pair<int, int> position(std::ptrdiff_t offset) const {
        auto it = std::upper_bound(lineStarts.begin(), lineStarts.end(), offset);
        auto line = static_cast<int>(it - lineStarts.begin());
        return {line, static_cast<int>(offset - *(it - 1)) + 1};
    }
};
} // namespace detail

namespace {
// A null pointer gives pugixml's null node, whose queries return empty results, so most Node
// methods need no null check of their own.
pugi::xml_node wrap(pugi::xml_node_struct* n) {
    return pugi::xml_node(n);
}

std::string locationText(int line, int column, std::ptrdiff_t offset, const std::string& description) {
    return "line " + std::to_string(line) + ", column " + std::to_string(column) + " (offset " +
           std::to_string(offset) + "): " + description;
}
} // namespace

std::string_view kindName(NodeKind kind) {
    switch (kind) {
    case NodeKind::Null:
        return "nothing";
    case NodeKind::Document:
        return "document";
    case NodeKind::Element:
        return "element";
    case NodeKind::Text:
        return "text";
    case NodeKind::CData:
        return "CDATA section";
    case NodeKind::Comment:
        return "comment";
    case NodeKind::ProcessingInstruction:
        return "processing instruction";
    case NodeKind::Declaration:
        return "XML declaration";
    case NodeKind::Doctype:
        return "document type declaration";
    }
    return "unknown node";
}

// The base class is initialised before the members, so the message is built from description
// before it is moved away.
ParseError::ParseError(int line, int column, std::ptrdiff_t offset, std::string description)
    : std::runtime_error(locationText(line, column, offset, description)), line_(line), column_(column),
      offset_(offset), description_(std::move(description)) {}

NodeKind Node::kind() const {
    switch (wrap(node_).type()) {
    case pugi::node_null:
        return NodeKind::Null;
    case pugi::node_document:
        return NodeKind::Document;
    case pugi::node_element:
        return NodeKind::Element;
    case pugi::node_pcdata:
        return NodeKind::Text;
    case pugi::node_cdata:
        return NodeKind::CData;
    case pugi::node_comment:
        return NodeKind::Comment;
    case pugi::node_pi:
        return NodeKind::ProcessingInstruction;
    case pugi::node_declaration:
        return NodeKind::Declaration;
    case pugi::node_doctype:
        return NodeKind::Doctype;
    }
    // Reached only for a pugixml type that has no case above.
    return NodeKind::Null;
}

std::string_view Node::name() const {
    return wrap(node_).name();
}
std::string_view Node::value() const {
    return wrap(node_).value();
}

int Node::line() const {
    if (!node_ || !doc_) return 0;
    std::ptrdiff_t offset = wrap(node_).offset_debug();
    // A negative offset means that pugixml cannot give a source position for the node.
    if (offset < 0) return 0;
    return doc_->position(offset).first;
}

std::size_t Node::childCount() const {
    std::size_t n = 0;
    for (pugi::xml_node c = wrap(node_).first_child(); c; c = c.next_sibling())
        ++n;
    return n;
}

// Walks the sibling list from the first child, so the cost grows with the index; to visit all the
// children, children() takes a single pass. With two children, index 2 runs off the end and gives
// a Null node.
Node Node::child(std::size_t index) const {
    pugi::xml_node c = wrap(node_).first_child();
    for (; c && index > 0; --index)
        c = c.next_sibling();
    return c ? Node(c.internal_object(), doc_) : Node();
}

std::vector<Node> Node::children() const {
    std::vector<Node> out;
    for (pugi::xml_node c = wrap(node_).first_child(); c; c = c.next_sibling())
        out.push_back(Node(c.internal_object(), doc_));
    return out;
}

// Names are compared exactly, case included, and the first match wins if a name is repeated.
std::optional<Attribute> Node::attribute(std::string_view name) const {
    for (pugi::xml_attribute a = wrap(node_).first_attribute(); a; a = a.next_attribute())
        if (name == a.name()) return Attribute(a.name(), a.value(), line());
    return std::nullopt;
}

std::vector<Attribute> Node::attributes() const {
    std::vector<Attribute> out;
    // Looked up once, since all the attributes share their element's line.
    int ln = line();
    for (pugi::xml_attribute a = wrap(node_).first_attribute(); a; a = a.next_attribute())
        out.emplace_back(a.name(), a.value(), ln);
    return out;
}

Document::Document() : data_(std::make_unique<detail::DocumentData>()) {}
// The move operations and destructor are defined here because the header only declares
// DocumentData, and unique_ptr needs the full type to delete it.
Document::Document(Document&&) noexcept = default;
// Assigning frees the document held before, which ends the life of its nodes and views.
Document& Document::operator=(Document&&) noexcept = default;
Document::~Document() = default;

// The parser works on its own copy of the text, so the caller's buffer may go once this returns.
// Text without a root element is an error too, empty text included.
Document Document::parse(std::string_view text) {
    // Lines and columns count from after a byte-order mark, as an editor shows them.
    text = resources::withoutBom(text);
    Document d;
    // Indexed before parsing, because a failed parse also needs the line starts to report its
    // position.
    d.data_->indexLines(text);
    // The declaration, comments and instructions become nodes, so that children can be counted by position.
    constexpr unsigned options =
        pugi::parse_default | pugi::parse_declaration | pugi::parse_comments | pugi::parse_pi;
    // UTF-8 is fixed so that the parser's offsets are offsets into `text`.
    pugi::xml_parse_result result =
        d.data_->doc.load_buffer(text.data(), text.size(), options, pugi::encoding_utf8);
    if (!result) {
        auto [line, column] = d.data_->position(result.offset);
        throw ParseError(line, column, result.offset, result.description());
    }
    return d;
}

// Must not be called on a moved-from Document, whose data_ is null.
Node Document::root() const {
    return Node(data_->doc.internal_object(), data_.get());
}

} // namespace eng::xml
