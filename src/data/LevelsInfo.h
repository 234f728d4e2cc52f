#pragma once
// The level list of the game, read from an XML document: the declaration first, then a root element
// whose first child is the level list; every child of the level list is one level.
#include "data/LevelInfo.h"
#include "data/XmlInfo.h"

#include <optional>
#include <string>
#include <vector>

namespace data {

class LevelsInfo : public XmlInfo {
  public:
    LevelsInfo() = default;
    /// Throws ContentError naming the resource when the document cannot be read.
    explicit LevelsInfo(const std::string& assetName);
    explicit LevelsInfo(const eng::xml::Document* xml);

    /// For start-up: as the constructor by name, but unreadable content writes one error line naming
    /// the resource and the problem, and gives an empty record instead of an exception.
    static LevelsInfo loadOrEmpty(const std::string& assetName);

    void Parse(const eng::xml::Node& xml) override;

    /// The levels in document order; absent until a document has been parsed.
    const std::optional<std::vector<LevelInfo>>& levels() const { return levels_; }

  private:
    std::optional<std::vector<LevelInfo>> levels_;
};

} // namespace data
