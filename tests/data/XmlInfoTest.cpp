/*
 * Checks how attribute text is cut into pieces and turned into numbers, flags, vectors, rectangles
 * and lists. The splitter comes first because its rules on empty pieces and limits explain what
 * the vector and list parsers accept. An absent attribute gives a default value, while text that
 * is present but malformed throws a ContentError naming the place. Each test builds its own
 * attributes and shares no state with the others.
 */
#include "data/XmlInfo.h"
#include "data/ContentError.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using data::ContentError;
using data::Separators;
using data::XmlInfo;
using eng::xml::Attribute;

namespace {

// The pieces are views, so they are copied into strings that can be compared with the expected
// lists. A limit of 0 means no limit.
std::vector<std::string> split(std::string_view text, const Separators& seps, std::size_t limit) {
    std::vector<std::string> out;
    for (std::string_view p : data::splitPieces(text, seps, limit))
        out.emplace_back(p);
    return out;
}

TEST(SplitPieces, LimitKeepsTheRestWithItsSeparators) {
    const Separators commaBlank{",", " "};
    struct Case {
        const char* text;
        std::size_t limit;
        std::vector<std::string> pieces;
    };
    // Separators in a row make empty pieces, which are dropped. With limit 2, "1,2,3" is cut once
    // and the second piece is the uncut rest "2,3". With limit 1, ",1,2" only loses its leading
    // comma. "1," gives one piece, as nothing follows the cut.
    const Case cases[] = {
        {"1,2,3", 2, {"1", "2,3"}},
        {"1,2,3", 0, {"1", "2", "3"}},
        {"3,,4", 0, {"3", "4"}},
        {" 3 , 4 ", 0, {"3", "4"}},
        {"", 0, {}},
        {",, ,", 0, {}},
        {"1,,2,3", 2, {"1", "2,3"}}, // separators right after the cut are skipped
        {",,1,2", 2, {"1", "2"}},    // empty pieces do not count towards the limit
        {"1 2 3 4 5", 4, {"1", "2", "3", "4 5"}},
        {"1,2,3,,", 2, {"1", "2,3,,"}}, // the last piece keeps trailing separators
        {"1,", 2, {"1"}},
        {"7", 2, {"7"}},
        {"1,2", 5, {"1", "2"}},
        {",1,2", 1, {"1,2"}},
    };
    for (const Case& c : cases) {
        // Names the failing case, which the two printed lists alone would not identify.
        SCOPED_TRACE(std::string(c.text) + " limit " + std::to_string(c.limit));
        EXPECT_EQ(split(c.text, commaBlank, c.limit), c.pieces);
    }
}

TEST(SplitPieces, FirstListedSeparatorWinsAtAPosition) {
    // Order in the list decides, not length. At the "a" of "xaby", "ab" listed first consumes both
    // letters and leaves "y"; with "a" first only one letter goes and "by" remains.
    EXPECT_EQ(split("xaby", {"ab", "a"}, 0), (std::vector<std::string>{"x", "y"}));
    EXPECT_EQ(split("xaby", {"a", "ab"}, 0), (std::vector<std::string>{"x", "by"}));
    EXPECT_EQ(split("a:::b", {"::", ":"}, 0), (std::vector<std::string>{"a", "b"}));
    // An empty separator is ignored; it would match at every position without moving forward.
    EXPECT_EQ(split("abc", {""}, 0), (std::vector<std::string>{"abc"}));
}

TEST(AttributeParsers, AbsentAttributesGiveDefaults) {
    // Stands for an attribute that is not there. This differs from one with empty text, for which
    // ParseInt, ParseFloat and ParseBool throw.
    const XmlInfo::Attr none;
    EXPECT_EQ(XmlInfo::ParseInt(none), 0);
    EXPECT_EQ(XmlInfo::ParseString(none), "");
    EXPECT_EQ(XmlInfo::ParseFloat(none), 0.f);
    EXPECT_FALSE(XmlInfo::ParseBool(none));
    EXPECT_EQ(XmlInfo::ParseVector2(none), eng::Vec2());
    EXPECT_EQ(XmlInfo::ParseVector3(none), eng::Vec3());
    EXPECT_EQ(XmlInfo::ParseRect(none), eng::Rect());
    EXPECT_TRUE(XmlInfo::ParseListInt(none).empty());
}

TEST(AttributeParsers, Integers) {
    // Blanks around the number are allowed and leading zeros do not mean octal. The smallest int
    // is written as a subtraction because 2147483648 does not fit an int before the minus applies.
    const std::pair<const char*, int> good[] = {{"42", 42},
                                                {" -7 ", -7},
                                                {"+5", 5},
                                                {"\t12\n", 12},
                                                {"007", 7},
                                                {"2147483647", 2147483647},
                                                {"-2147483648", -2147483647 - 1}};
    for (auto [text, value] : good)
        EXPECT_EQ(XmlInfo::ParseInt(Attribute("n", text)), value) << text;

    // The whole trimmed text must be one decimal integer: "12a" and "1.5" are not cut down to
    // their leading digits, and 2147483648, one past the maximum, throws instead of wrapping.
    for (const char* text : {"", " ", "abc", "1.5", "12a", "+-1", "- 1", "+", "2147483648", "0x10"})
        EXPECT_THROW(XmlInfo::ParseInt(Attribute("n", text)), ContentError) << text;
}

TEST(AttributeParsers, FloatsAndBooleans) {
    // These values are exact in binary, so comparing floats for equality is sound here.
    const std::pair<const char*, float> floats[] = {
        {"1.5", 1.5f}, {" -2.25 ", -2.25f}, {"3", 3.f}, {"1e2", 100.f}};
    for (auto [text, value] : floats)
        EXPECT_EQ(XmlInfo::ParseFloat(Attribute("f", text)), value) << text;
    // A comma is no decimal mark, and characters left after the number are an error.
    for (const char* text : {"1,5", "abc", "", "2.5x"})
        EXPECT_THROW(XmlInfo::ParseFloat(Attribute("f", text)), ContentError) << text;

    const std::pair<const char*, bool> bools[] = {
        {"true", true}, {"TRUE", true}, {" False ", false}, {"tRuE", true}};
    for (auto [text, value] : bools)
        EXPECT_EQ(XmlInfo::ParseBool(Attribute("b", text)), value) << text;
    // Only the two words count, in any letter case; numbers are not accepted as flags.
    for (const char* text : {"yes", "1", "", "true1"})
        EXPECT_THROW(XmlInfo::ParseBool(Attribute("b", text)), ContentError) << text;
}

TEST(AttributeParsers, VectorsAndRectanglesFillFromTheFront) {
    EXPECT_EQ(XmlInfo::ParseVector2(Attribute("v", "7")), eng::Vec2(7, 0));
    EXPECT_EQ(XmlInfo::ParseVector2(Attribute("v", "1.5, -2")), eng::Vec2(1.5f, -2));
    EXPECT_EQ(XmlInfo::ParseVector3(Attribute("v", "1 2 3")), eng::Vec3(1, 2, 3));
    // The leading comma does not skip a component: the empty piece before it is dropped, so 4
    // lands in x and the rest stays 0.
    EXPECT_EQ(XmlInfo::ParseVector3(Attribute("v", ",4,")), eng::Vec3(4, 0, 0));
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(XmlInfo::ParseRect(Attribute("r", "1 2 3")), (eng::Rect{1, 2, 3, 0}));
    EXPECT_EQ(XmlInfo::ParseRect(Attribute("r", "1,2,3,4")), (eng::Rect{1, 2, 3, 4}));
    EXPECT_EQ(XmlInfo::ParseVector2(Attribute("v", "1;2"), {";"}), eng::Vec2(1, 2));
    // Past the limit the rest is one piece, which is no number.
    EXPECT_THROW(XmlInfo::ParseVector2(Attribute("v", "1,2,3")), ContentError);
}

TEST(AttributeParsers, IntegerLists) {
    struct Case {
        const char* text;
        std::vector<int> values;
    };
    // There is no limit on the count here, and empty text is a valid empty list rather than a bad
    // number. In "-1, +2" the comma and the blank are both separators, so the empty piece between
    // them vanishes.
    const Case cases[] = {
        {"1,0,0,1", {1, 0, 0, 1}}, {"0 1 1 0", {0, 1, 1, 0}}, {"3,,4", {3, 4}}, {" 3 4 ", {3, 4}}, {"", {}},
        {"-1, +2", {-1, 2}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(XmlInfo::ParseListInt(Attribute("data", c.text)), c.values) << c.text;
    // Separators passed by the caller replace the default comma and blank.
    EXPECT_EQ(XmlInfo::ParseListInt(Attribute("data", "5;6;;7"), {";"}), (std::vector<int>{5, 6, 7}));
    // With only ";" the blank is part of the piece.
    EXPECT_THROW(XmlInfo::ParseListInt(Attribute("data", "5;6 7"), {";"}), ContentError);
}

TEST(AttributeParsers, BadNumberNamesTheAttributeTheValueAndTheLine) {
    try {
        // The third argument is the line that the error must report. A try block is used because
        // EXPECT_THROW would not give access to the exception's contents.
        XmlInfo::ParseListInt(Attribute("data", "1,x", 5));
        FAIL() << "parsed";
    } catch (const ContentError& e) {
        EXPECT_EQ(e.line(), 5);
        std::string what = e.what();
        EXPECT_NE(what.find("line 5"), std::string::npos) << what;
        EXPECT_NE(what.find("\"data\""), std::string::npos) << what;
        EXPECT_NE(what.find("\"1,x\""), std::string::npos) << what;
        // The quotes matter: "1,x" in quotes does not contain "x" in quotes, so this passes only
        // if the failing piece is named separately from the whole value.
        EXPECT_NE(what.find("\"x\""), std::string::npos) << what;
    }
}

} // namespace
