/*
 * Loads an XML document, hands its root to the virtual Parse, and gives derived records the
 * converters from attributes to values. An absent attribute gives zero, false or an empty result,
 * while a present number or boolean must convert as a whole or badValue throws. Vectors,
 * rectangles and lists are cut by splitPieces first and converted piece by piece. The converters
 * know the line but not the resource; loadAsset adds its name as the error passes through.
 */
#include "data/XmlInfo.h"

#include "data/ContentError.h"
#include "platform/core/Log.h"
#include "platform/core/Number.h"
#include "platform/core/Resources.h"
#include "platform/core/Whitespace.h"

#include <array>
#include <charconv>
#include <system_error>

namespace data {

namespace {
using eng::isSpace;
using eng::trim;

// Length of the separator matching at `pos`, 0 when none does.
std::size_t separatorAt(std::string_view text, std::size_t pos, const Separators& separators) {
    // The first separator in list order wins, not the longest: with {",", ", "} the second is
    // never chosen. An empty one would match everywhere with length 0 and hide those after it, so
    // it is skipped.
    for (const std::string& sep : separators)
        if (!sep.empty() && text.substr(pos, sep.size()) == sep) return sep.size();
    return 0;
}

[[noreturn]] void badValue(const eng::xml::Attribute& attr, std::string_view piece,
                           std::string_view expected) {
    std::string problem =
        "attribute \"" + std::string(attr.name()) + "\": \"" + std::string(attr.value()) + "\"";
    // For "1,x,3" the message quotes the whole value and then the piece "x"; when the two are
    // equal, the piece is left out.
    if (piece != attr.value()) problem += " (piece \"" + std::string(piece) + "\")";
    problem += " is not " + std::string(expected);
    throw ContentError(problem, attr.line());
}

int toInt(const eng::xml::Attribute& attr, std::string_view piece) {
    // The plus is dropped only when no minus follows, so "+-5" is refused rather than read as -5.
    std::string_view s = trim(piece);
    // from_chars takes a minus but no plus sign.
    if (s.size() > 1 && s.front() == '+' && s[1] != '-') s.remove_prefix(1);
    int value = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    // Comparing `end` refuses trailing characters, as in "12px". For a number too large,
    // from_chars still moves `end` past the digits, so it gets through here and is reported as out
    // of range below.
    if (s.empty() || ec == std::errc::invalid_argument || end != s.data() + s.size())
        badValue(attr, piece, "an integer");
    if (ec == std::errc::result_out_of_range) badValue(attr, piece, "an integer in range");
    return value;
}

float toFloat(const eng::xml::Attribute& attr, std::string_view piece) {
    std::string_view s = trim(piece);
    if (s.size() > 1 && s.front() == '+' && s[1] != '-') s.remove_prefix(1);
    float value = 0;
    auto [end, ec] = eng::fromChars(s.data(), s.data() + s.size(), value);
    // Unlike in toInt, a range error shares the one message.
    if (s.empty() || ec != std::errc() || end != s.data() + s.size()) badValue(attr, piece, "a number");
    return value;
}

// The first `N` pieces of the value as floats; missing pieces stay 0.
template <std::size_t N>
std::array<float, N> floatPieces(const XmlInfo::Attr& attr, const Separators& separators) {
    std::array<float, N> out{};
    if (!attr) return out;
    // With N as the limit the last piece keeps the rest of the value, so surplus numbers are
    // refused, not ignored: for N = 2, "1,2,3" gives "1" and "2,3", and "2,3" is no number.
    auto pieces = splitPieces(attr->value(), separators, N);
    for (std::size_t i = 0; i < pieces.size() && i < N; ++i)
        out[i] = toFloat(*attr, pieces[i]);
    return out;
}
} // namespace

// Scans once, with `start` at the beginning of the current piece and `pos` ahead of it. Runs of
// separators give no empty pieces, so "1, 2" cut at commas and spaces gives "1" and "2". A limit
// of 0 means no limit. The pieces are views into `text`, which must outlive them.
std::vector<std::string_view> splitPieces(std::string_view text, const Separators& separators,
                                          std::size_t limit) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    std::size_t pos = 0;
    auto lastPieceStarts = [&] { return limit > 0 && pieces.size() + 1 == limit; };
    if (lastPieceStarts()) {
        // A limit of 1: only the separators in front are dropped.
        while (std::size_t n = separatorAt(text, start, separators))
            start += n;
        if (start < text.size()) pieces.push_back(text.substr(start));
        return pieces;
    }
    while (pos < text.size()) {
        std::size_t n = separatorAt(text, pos, separators);
        if (n == 0) {
            ++pos;
            continue;
        }
        if (pos > start) pieces.push_back(text.substr(start, pos - start));
        pos += n;
        start = pos;
        // One piece is left to fill, so it takes the rest uncut: "a,b,c" with a limit of 2 gives
        // "a" and "b,c".
        if (lastPieceStarts()) {
            while (std::size_t m = separatorAt(text, start, separators))
                start += m;
            if (start < text.size()) pieces.push_back(text.substr(start));
            return pieces;
        }
    }
    if (start < text.size()) pieces.push_back(text.substr(start));
    return pieces;
}

XmlInfo::XmlInfo(const std::string& assetName) {
    loadAsset(assetName);
}
XmlInfo::XmlInfo(const eng::xml::Document* xml) {
    loadDocument(xml);
}

void XmlInfo::Parse(const eng::xml::Node&) {}

void XmlInfo::loadAsset(const std::string& assetName) {
    // An empty name leaves the defaults in place without a log line.
    if (assetName.empty()) return;
    std::optional<std::string> text = eng::resources::loadText(assetName);
    if (!text) {
        eng::log::info("Asset " + assetName + " not found!");
        return;
    }
    try {
        // The document is destroyed at the end of this block, so a Parse override should keep
        // converted values, not nodes or views.
        eng::xml::Document doc = eng::xml::Document::parse(*text);
        Parse(doc.root());
    } catch (const eng::xml::ParseError& e) {
        throw ContentError("malformed XML: " + e.description(), e.line(), e.column(), assetName);
    } catch (const ContentError& e) {
        // Catches what Parse throws; the ContentError thrown by the handler above does not come
        // here, as handlers of the same try do not catch from one another.
        throw e.inResource(assetName);
    }
}

void XmlInfo::loadDocument(const eng::xml::Document* xml) {
    // A null document leaves the defaults; errors from here name no resource.
    if (xml) Parse(xml->root());
}

const Separators& XmlInfo::defaultSeparators() {
    static const Separators seps{",", " "};
    return seps;
}

int XmlInfo::ParseInt(const Attr& attr) {
    // Absent and empty differ: a missing attribute is 0, but x="" throws.
    return attr ? toInt(*attr, attr->value()) : 0;
}

std::string XmlInfo::ParseString(const Attr& attr) {
    return attr ? std::string(attr->value()) : std::string();
}

float XmlInfo::ParseFloat(const Attr& attr) {
    return attr ? toFloat(*attr, attr->value()) : 0.f;
}

bool XmlInfo::ParseBool(const Attr& attr) {
    if (!attr) return false;
    // Case and surrounding space do not matter, so " TRUE " is true; "1" and "yes" throw.
    std::string word(trim(attr->value()));
    for (char& c : word)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (word == "true") return true;
    if (word == "false") return false;
    // badValue does not return, so no value is needed after it.
    badValue(*attr, attr->value(), "true or false");
}

eng::Vec2 XmlInfo::ParseVector2(const Attr& attr, const Separators& separators) {
    auto v = floatPieces<2>(attr, separators);
    return {v[0], v[1]};
}

eng::Vec3 XmlInfo::ParseVector3(const Attr& attr, const Separators& separators) {
    auto v = floatPieces<3>(attr, separators);
    return {v[0], v[1], v[2]};
}

eng::Rect XmlInfo::ParseRect(const Attr& attr, const Separators& separators) {
    // Missing numbers are 0: "10,20" gives {10, 20, 0, 0}.
    auto v = floatPieces<4>(attr, separators);
    return {v[0], v[1], v[2], v[3]};
}

std::vector<int> XmlInfo::ParseListInt(const Attr& attr, const Separators& separators) {
    std::vector<int> out;
    if (!attr) return out;
    // Without a limit each piece is one integer. Empty places are dropped, not read as 0: "1,,2"
    // cut at commas gives {1, 2}, so later numbers move up.
    for (std::string_view piece : splitPieces(attr->value(), separators))
        out.push_back(toInt(*attr, piece));
    return out;
}

} // namespace data
