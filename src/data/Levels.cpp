/*
 * Turns level XML into records from the top down: LevelsInfo::Parse finds the level list,
 * parseEach makes a LevelInfo of each child, and a level of type "items" or "tiles" goes on to its
 * own children. The constructors run the inherited loaders, which call back into Parse. A node of
 * the wrong kind or a missing list throws a ContentError carrying a line number; loadOrEmpty is
 * the one place that turns such an error into a log line.
 */
#include "data/ContentError.h"
#include "data/ItemInfo.h"
#include "data/LevelInfo.h"
#include "data/LevelsInfo.h"
#include "platform/core/Log.h"

namespace data {

namespace {
using eng::xml::Node;

std::string describe(const Node& node) {
    return std::string(eng::xml::kindName(node.kind()));
}

// Every child of `list` must be an element: anything else has no attributes to read.
std::vector<Node> elementChildren(const Node& list, std::string_view listName) {
    std::vector<Node> children = list.children();
    for (const Node& c : children)
        if (!c.isElement())
            throw ContentError(std::string(listName) + " holds a " + describe(c) + ", expected an element",
                               c.line());
    return children;
}

// Each element of `list` parsed into a T, in order; the first fault throws before anything is kept.
template <class T> std::vector<T> parseEach(const Node& list, std::string_view listName) {
    std::vector<T> out;
    // The kinds of all children are checked before the first Parse, so a stray comment at the end
    // of the list is reported ahead of a bad number in its first element.
    for (const Node& element : elementChildren(list, listName)) {
        T item;
        item.Parse(element);
        out.push_back(std::move(item));
    }
    return out;
}
} // namespace

// The load runs in this body, when the members have their defaults and this class's Parse is in
// force. Handed to the XmlInfo constructor instead, it would reach the empty XmlInfo::Parse and
// read nothing.
ItemInfo::ItemInfo(const std::string& assetName) {
    loadAsset(assetName);
}
ItemInfo::ItemInfo(const eng::xml::Document* xml) {
    loadDocument(xml);
}

void ItemInfo::Parse(const Node& xml) {
    XmlInfo::Parse(xml);
    _x = ParseInt(xml.attribute("x"));
    _y = ParseInt(xml.attribute("y"));
    _level = ParseInt(xml.attribute("level"));
    _rows = ParseInt(xml.attribute("rows"));
    _cols = ParseInt(xml.attribute("cols"));
}

LevelInfo::LevelInfo(const std::string& assetName) {
    loadAsset(assetName);
}
LevelInfo::LevelInfo(const eng::xml::Document* xml) {
    loadDocument(xml);
}

void LevelInfo::Parse(const Node& xml) {
    // Read before the children, because ParseItems names the level by this id in its errors.
    _id = ParseInt(xml.attribute("id"));
    _type = ParseString(xml.attribute("type"));
    _types = ParseInt(xml.attribute("types"));
    _repeats = ParseInt(xml.attribute("repeats"));
    _width = ParseInt(xml.attribute("width"));
    _height = ParseInt(xml.attribute("height"));
    // The match is exact: "Items" is neither type, so such a level gets its plain numbers and no
    // list.
    if (_type == TYPE_ITEMS)
        ParseItems(xml);
    else if (_type == TYPE_TILES)
        ParseRows(xml);
}

void LevelInfo::ParseItems(const Node& xml) {
    // Further children of the level are not looked at.
    Node list = xml.child(0);
    if (list.isNull())
        throw ContentError("level " + std::to_string(_id) + " of type \"items\" has no item list",
                           xml.line());
    // A comment or text in place of the item list would quietly give no items.
    if (!list.isElement())
        throw ContentError("level " + std::to_string(_id) + " of type \"items\" starts with a " +
                               describe(list) + ", expected the item list element",
                           list.line());
    _items = parseEach<ItemInfo>(list, "item list");
}

void LevelInfo::ParseRows(const Node& xml) {
    // A row with data "1,2 3" gives {1, 2, 3}. A row without "data" gives an empty vector, so row
    // indexes still follow the order of the elements.
    static const Separators rowSeparators{",", " "};
    std::vector<std::vector<int>> rows;
    for (const Node& row : elementChildren(xml, "level of type \"tiles\""))
        rows.push_back(ParseListInt(row.attribute("data"), rowSeparators));
    _tiles = std::move(rows);
}

LevelsInfo::LevelsInfo(const std::string& assetName) {
    loadAsset(assetName);
}
LevelsInfo::LevelsInfo(const eng::xml::Document* xml) {
    loadDocument(xml);
}

LevelsInfo LevelsInfo::loadOrEmpty(const std::string& assetName) {
    try {
        // A missing resource does not throw: it comes back from here as a record whose levels() is
        // absent.
        return LevelsInfo(assetName);
    } catch (const ContentError& e) {
        eng::log::error(e.what());
        return LevelsInfo();
    }
}

void LevelsInfo::Parse(const Node& xml) {
    // The root element is the second node; the first is normally the XML declaration.
    Node root = xml.child(1);
    // With no second node the document holds either nothing or a single node, so child(0) exists
    // once the count is known not to be 0.
    if (root.isNull()) {
        if (xml.childCount() == 0) throw ContentError("the document is empty");
        throw ContentError(
            "the document has no node before the root element, expected the XML declaration first",
            xml.child(0).line());
    }
    // A comment between the declaration and the root takes the second place and is refused here.
    if (!root.isElement())
        throw ContentError("the second node of the document is a " + describe(root) +
                               ", expected the root element",
                           root.line());
    Node list = root.child(0);
    if (list.isNull())
        throw ContentError("root element <" + std::string(root.name()) +
                               "> has no children, expected the level list",
                           root.line());
    // A comment in place of the level list would quietly give a game without levels.
    if (!list.isElement())
        throw ContentError("the root element's first child is a " + describe(list) +
                               ", expected the level list",
                           list.line());
    levels_ = parseEach<LevelInfo>(list, "level list");
}

} // namespace data
