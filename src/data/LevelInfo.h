#pragma once
// One level description. Type "items" carries a list of items, type "tiles" rows of tile numbers;
// any other type, "simple" included, only the plain numbers.
#include "data/ItemInfo.h"
#include "data/XmlInfo.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace data {

class LevelInfo : public XmlInfo {
  public:
    static constexpr std::string_view TYPE_SIMPLE = "simple";
    static constexpr std::string_view TYPE_ITEMS = "items";
    static constexpr std::string_view TYPE_TILES = "tiles";

    LevelInfo() = default;
    explicit LevelInfo(const std::string& assetName);
    explicit LevelInfo(const eng::xml::Document* xml);

    /// Reads the level element. An absent "type" gives "", not "simple".
    void Parse(const eng::xml::Node& xml) override;
    /// The level element's first child is the item list; each of its children is one item.
    void ParseItems(const eng::xml::Node& xml);
    /// Each child of the level element is one row; its "data" is a list of integers.
    void ParseRows(const eng::xml::Node& xml);

    int id() const { return _id; }
    const std::string& type() const { return _type; }
    int types() const { return _types; }
    int repeats() const { return _repeats; }
    int width() const { return _width; }
    int height() const { return _height; }
    /// Present only after a parse of type "items".
    const std::optional<std::vector<ItemInfo>>& items() const { return _items; }
    /// Present only after a parse of type "tiles"; rows may differ in length.
    const std::optional<std::vector<std::vector<int>>>& tiles() const { return _tiles; }

  private:
    int _id = 0;
    std::string _type{TYPE_SIMPLE};
    int _types = 0;
    int _repeats = 0;
    int _width = 0;
    int _height = 0;
    std::optional<std::vector<ItemInfo>> _items;
    std::optional<std::vector<std::vector<int>>> _tiles;
};

} // namespace data
