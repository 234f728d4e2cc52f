#pragma once
// Base of the records read from XML resources: loading by resource name and the attribute parsers.
#include "platform/core/Math.h"
#include "platform/xml/Xml.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace data {

using Separators = std::vector<std::string>;

/// Cuts `text` at any of `separators` (matched in text order; at one position the first listed wins)
/// and drops empty pieces. With a `limit` of N > 0, once N - 1 pieces are cut the separators right
/// after them are skipped and all the rest, separators included, is the last piece: "1,2,3" with
/// limit 2 gives "1" and "2,3". A limit of 0 means no limit. Empty separators are ignored.
std::vector<std::string_view> splitPieces(std::string_view text, const Separators& separators,
                                          std::size_t limit = 0);

class XmlInfo {
  public:
    using Attr = std::optional<eng::xml::Attribute>;

    /// An empty record.
    XmlInfo() = default;
    /// Loads the text resource `assetName` and parses it (see loadAsset).
    explicit XmlInfo(const std::string& assetName);
    /// Parses `xml` when given; a null pointer leaves the record empty.
    explicit XmlInfo(const eng::xml::Document* xml);

    XmlInfo(const XmlInfo&) = default;
    XmlInfo(XmlInfo&&) = default;
    XmlInfo& operator=(const XmlInfo&) = default;
    XmlInfo& operator=(XmlInfo&&) = default;
    virtual ~XmlInfo() = default;

    /// Reads the record from `xml`; nothing in the base. Throws ContentError on content it cannot read.
    virtual void Parse(const eng::xml::Node& xml);

    /// The comma and the blank: the separators of the parsers' short forms.
    static const Separators& defaultSeparators();

    // Attribute parsers. An absent attribute gives the default; a present one that does not read as
    // the type throws ContentError naming the attribute and its value.
    static int ParseInt(const Attr& attr);
    static std::string ParseString(const Attr& attr);
    static float ParseFloat(const Attr& attr);
    static bool ParseBool(const Attr& attr);
    static eng::Vec2 ParseVector2(const Attr& attr, const Separators& separators = defaultSeparators());
    static eng::Vec3 ParseVector3(const Attr& attr, const Separators& separators = defaultSeparators());
    static eng::Rect ParseRect(const Attr& attr, const Separators& separators = defaultSeparators());
    static std::vector<int> ParseListInt(const Attr& attr,
                                         const Separators& separators = defaultSeparators());

  protected:
    /// An empty name leaves the record empty and logs nothing; a missing resource logs
    /// "Asset <name> not found!" and leaves it empty. Otherwise the text is parsed as a document
    /// and handed to the virtual Parse. Malformed XML and unreadable content throw ContentError
    /// naming the resource. Derived constructors call this so that their own Parse runs.
    void loadAsset(const std::string& assetName);
    void loadDocument(const eng::xml::Document* xml);
};

} // namespace data
