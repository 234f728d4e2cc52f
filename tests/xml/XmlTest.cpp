/*
 * Checks the XML reader through its public types: Document::parse builds a tree owned by the
 * Document, and Node handles walk it by child index or attribute name. Several tests share one
 * sample text, and their child indices and line numbers depend on its exact layout. The remaining
 * tests use short texts of their own for null nodes, moves, parse errors, a byte order mark and
 * length-limited input.
 */
#include "platform/xml/Xml.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using eng::xml::Document;
using eng::xml::Node;
using eng::xml::NodeKind;
using eng::xml::ParseError;

namespace {

const char* kSample = R"(<?xml version="1.0" encoding="utf-8"?>
<!-- top -->
<root a="1" empty="">
  <?tool run?>
  <list>
    <x id="7"/>
    <!-- note -->
    <y>text</y>
  </list>
</root>
)";

// Lists the direct children only, in document order, so that one comparison checks their number,
// kinds and sequence.
std::vector<NodeKind> kinds(const Node& n) {
    std::vector<NodeKind> out;
    for (const Node& c : n.children())
        out.push_back(c.kind());
    return out;
}

TEST(XmlDocument, KeepsDeclarationCommentsAndInstructionsAsNodesButNoWhiteSpace) {
    Document doc = Document::parse(kSample);
    Node top = doc.root();
    EXPECT_EQ(top.kind(), NodeKind::Document);
    EXPECT_EQ(kinds(top), (std::vector{NodeKind::Declaration, NodeKind::Comment, NodeKind::Element}));
    // Unlike the white space between nodes, the blanks inside a comment are part of its value.
    EXPECT_EQ(top.child(1).value(), " top ");

    Node root = top.child(2);
    EXPECT_EQ(root.name(), "root");
    EXPECT_EQ(kinds(root), (std::vector{NodeKind::ProcessingInstruction, NodeKind::Element}));
    EXPECT_EQ(root.child(0).name(), "tool");

    Node list = root.child(1);
    // Were the line breaks kept as text nodes, there would be 7 children: these three and four
    // runs of white space.
    ASSERT_EQ(list.childCount(), 3u);
    EXPECT_EQ(kinds(list), (std::vector{NodeKind::Element, NodeKind::Comment, NodeKind::Element}));
    EXPECT_EQ(list.child(2).child(0).kind(), NodeKind::Text);
    EXPECT_EQ(list.child(2).child(0).value(), "text");
}

TEST(XmlDocument, ChildPastTheEndIsNull) {
    Document doc = Document::parse("<a><b/></a>");
    Node a = doc.root().child(0);
    EXPECT_FALSE(a.child(0).isNull());
    EXPECT_TRUE(a.child(1).isNull());
    EXPECT_TRUE(a.child(0).child(0).isNull());
    EXPECT_EQ(a.child(5).kind(), NodeKind::Null);
    EXPECT_EQ(Node().childCount(), 0u);
    EXPECT_FALSE(Node().attribute("x").has_value());
}

TEST(XmlDocument, AttributesByNameAbsentOrPresent) {
    Document doc = Document::parse(kSample);
    Node root = doc.root().child(2);
    // ASSERT stops the test here if the attribute is absent, since the next lines dereference the
    // result. An attribute with an empty value counts as present, and names are case-sensitive, so
    // "A" is not found.
    ASSERT_TRUE(root.attribute("a"));
    EXPECT_EQ(root.attribute("a")->value(), "1");
    EXPECT_EQ(root.attribute("a")->name(), "a");
    ASSERT_TRUE(root.attribute("empty"));
    EXPECT_EQ(root.attribute("empty")->value(), "");
    EXPECT_FALSE(root.attribute("A"));
    EXPECT_FALSE(root.attribute("missing"));
    EXPECT_EQ(root.attributes().size(), 2u);
    // The declaration's pseudo-attributes are readable too.
    EXPECT_EQ(doc.root().child(0).attribute("version")->value(), "1.0");
}

TEST(XmlDocument, NodesAndAttributesKnowTheirLine) {
    Document doc = Document::parse(kSample);
    Node root = doc.root().child(2);
    EXPECT_EQ(doc.root().child(1).line(), 2);
    EXPECT_EQ(root.line(), 3);
    Node list = root.child(1);
    EXPECT_EQ(list.child(0).line(), 6);
    EXPECT_EQ(list.child(0).attribute("id")->line(), 6);
    EXPECT_EQ(list.child(1).line(), 7);
    EXPECT_EQ(Node().line(), 0);
}

// The handle is taken before the move and used after it, so moving a Document must hand over the
// same tree and not rebuild it. From then on `moved` is the owner that has to outlive `b`.
TEST(XmlDocument, NodesStayValidWhenTheDocumentMoves) {
    Document doc = Document::parse("<a><b k='v'/></a>");
    Node b = doc.root().child(0).child(0);
    Document moved = std::move(doc);
    EXPECT_EQ(b.name(), "b");
    EXPECT_EQ(b.attribute("k")->value(), "v");
}

TEST(XmlDocument, MalformedTextReportsWhereAndWhy) {
    struct Case {
        const char* text;
        int line;
        int column;
        const char* description;
    };
    // Lines and columns count from 1. In the first case column 3 is the name after "</" on the
    // third line; in "<a x=1/>" column 6 is the unquoted 1.
    const Case cases[] = {
        {"<a>\n  <b>\n</a>", 3, 3, "Start-end tags mismatch"},
        {"<a>\n<b/>", 2, 4, "Start-end tags mismatch"},
        {"<a x=1/>", 1, 6, "Error parsing element attribute"},
        {"<a>\n<!-- open", 2, 5, "Error parsing comment"},
        {"", 1, 1, "No document element found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            Document::parse(c.text);
            // Reached only when parse returns normally; without it a text wrongly accepted would
            // pass unnoticed.
            ADD_FAILURE() << "parsed";
        } catch (const ParseError& e) {
            EXPECT_EQ(e.description(), c.description);
            EXPECT_EQ(e.line(), c.line);
            EXPECT_EQ(e.column(), c.column);
            // The message is searched for its two essential parts, which leaves the rest of its
            // wording free.
            std::string what = e.what();
            EXPECT_NE(what.find("line " + std::to_string(c.line)), std::string::npos) << what;
            EXPECT_NE(what.find(c.description), std::string::npos) << what;
        }
    }
}

TEST(XmlDocument, ByteOrderMarkIsNoContentAndNoColumn) {
    const std::string bom = "\xEF\xBB\xBF";
    Document doc = Document::parse(bom + "<?xml version=\"1.0\"?><root/>");
    EXPECT_EQ(doc.root().childCount(), 2u);
    EXPECT_EQ(doc.root().child(0).kind(), NodeKind::Declaration);
    try {
        // The mark is three bytes long; counting them would move the reported column from 6 to 9.
        Document::parse(bom + "<a x=1/>");
        ADD_FAILURE() << "parsed";
    } catch (const ParseError& e) {
        EXPECT_EQ(e.column(), 6); // as without the mark
    }
}

TEST(XmlDocument, TextIsReadAsUtf8WithItsFullLength) {
    // Only the given length is parsed: the trailing <c/> lies outside the view.
    const std::string text = "<a t=\"\xD0\x9F\"/><b/><c/>";
    // Dropping the last 4 characters removes exactly "<c/>", so two top-level elements remain. The
    // attribute must come back as the same two UTF-8 bytes.
    Document doc = Document::parse(std::string_view(text).substr(0, text.size() - 4));
    EXPECT_EQ(doc.root().child(0).attribute("t")->value(), "\xD0\x9F");
    EXPECT_EQ(doc.root().childCount(), 2u);
}

} // namespace
