#pragma once
// One item of a level of type "items": its cell and size, all plain numbers.
#include "data/XmlInfo.h"

namespace data {

class ItemInfo : public XmlInfo {
  public:
    ItemInfo() = default;
    explicit ItemInfo(const std::string& assetName);
    explicit ItemInfo(const eng::xml::Document* xml);

    /// Reads "x", "y", "level", "rows" and "cols" of the item element; absent ones are 0.
    void Parse(const eng::xml::Node& xml) override;

    int x() const { return _x; }
    int y() const { return _y; }
    int level() const { return _level; }
    int rows() const { return _rows; }
    int cols() const { return _cols; }

  private:
    int _x = 0;
    int _y = 0;
    int _level = 0;
    int _rows = 0;
    int _cols = 0;
};

} // namespace data
