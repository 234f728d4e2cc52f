/*
 * Checks how level lists are read from XML, both from documents parsed in memory and from named
 * resources. Fragments are wrapped in a minimal document, turned into a LevelsInfo and compared
 * record by record. Three outcomes are kept apart: no list when there is no source, an empty list
 * when the list element has no children, and a ContentError when the content cannot be read. One
 * table of bad documents drives both the throwing constructor and loadOrEmpty, which logs the
 * problem instead.
 */
#include "TempAssets.h"
#include "data/ContentError.h"
#include "data/LevelsInfo.h"
#include "platform/core/Log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using data::ContentError;
using data::LevelInfo;
using data::LevelsInfo;
using eng::LogLevel;
using eng::xml::Document;

namespace {

class Levels : public ::testing::Test {
  protected:
    // Turning echo off does not stop Capture from recording, which the log tests rely on. The
    // setting outlives a single test, so TearDown puts it back.
    void SetUp() override { eng::log::setEcho(false); }
    void TearDown() override { eng::log::setEcho(true); }

    // The document is gone once this returns, so what the tests read from the result must not
    // depend on it.
    static LevelsInfo parse(const std::string& text) {
        Document doc = Document::parse(text);
        return LevelsInfo(&doc);
    }
    static std::string wrap(const std::string& levels) {
        return "<?xml version=\"1.0\"?>\n<game>\n<levels>\n" + levels + "\n</levels>\n</game>\n";
    }
};

TEST_F(Levels, ReadsEveryLevelInDocumentOrder) {
    // Element names in the list are not checked, so the one called "anything" counts as a level
    // too. The tiles level has no rows, which gives a present but empty list, while the simple
    // level has none at all.
    LevelsInfo info = parse(wrap(R"(<level id="3" type="simple" types="2" repeats="4" width="5" height="6"/>
<anything id="1"/>
<level id="2" type="tiles"/>)"));
    ASSERT_TRUE(info.levels());
    const auto& levels = *info.levels();
    ASSERT_EQ(levels.size(), 3u);
    EXPECT_EQ(levels[0].id(), 3);
    EXPECT_EQ(levels[0].type(), "simple");
    EXPECT_EQ(levels[0].types(), 2);
    EXPECT_EQ(levels[0].repeats(), 4);
    EXPECT_EQ(levels[0].width(), 5);
    EXPECT_EQ(levels[0].height(), 6);
    EXPECT_FALSE(levels[0].items());
    EXPECT_FALSE(levels[0].tiles());
    EXPECT_EQ(levels[1].id(), 1);
    EXPECT_EQ(levels[2].id(), 2);
    ASSERT_TRUE(levels[2].tiles());
    EXPECT_TRUE(levels[2].tiles()->empty());
}

TEST_F(Levels, LevelWithoutTypeHasEmptyTypeAndNeitherItemsNorTiles) {
    // A missing type attribute reads as an empty string, not as the TYPE_SIMPLE default, so the
    // row child is not taken for tiles.
    LevelsInfo info = parse(wrap(R"(<level id="9"><row data="1"/></level>)"));
    const LevelInfo& level = info.levels()->at(0);
    EXPECT_EQ(level.id(), 9);
    EXPECT_EQ(level.type(), "");
    EXPECT_FALSE(level.items());
    EXPECT_FALSE(level.tiles());
    // A record that never parsed keeps the construction default.
    EXPECT_EQ(LevelInfo().type(), LevelInfo::TYPE_SIMPLE);
}

TEST_F(Levels, TypeNamesAreCaseSensitive) {
    // A type that matches no known spelling is no error; the level is kept and its children are
    // left unread.
    LevelsInfo info =
        parse(wrap(R"(<level type="Items"><list><item/></list></level><level type="TILES"><r/></level>)"));
    for (const LevelInfo& level : *info.levels()) {
        EXPECT_FALSE(level.items());
        EXPECT_FALSE(level.tiles());
    }
}

TEST_F(Levels, TilesRowsAcceptBothSeparatorsDoubledSeparatorsAndBlanks) {
    // Runs of separators and blanks count as one break, so " 3,,4 " gives 3 and 4. An empty and a
    // missing data attribute each still yield an empty row, which keeps later rows at their index.
    // The width of 1 and height of 9 neither cut nor pad the six rows.
    LevelsInfo info = parse(wrap(R"(<level type="tiles" width="1" height="9">
  <row data="1,0,0,1"/>
  <row data="0 1 1 0"/>
  <row data=" 3,,4 "/>
  <row data=""/>
  <row/>
  <row data="5, 6 ,7"/>
</level>)"));
    const std::vector<std::vector<int>> expected{{1, 0, 0, 1}, {0, 1, 1, 0}, {3, 4}, {}, {}, {5, 6, 7}};
    EXPECT_EQ(info.levels()->at(0).tiles(), expected);
}

TEST_F(Levels, ItemsInDocumentOrderWithAbsentAttributesZero) {
    // The items come from the level's first child; the element after it adds nothing and raises no
    // error.
    LevelsInfo info = parse(wrap(R"(<level id="4" type="items">
  <items>
    <item x="1" y="2" level="3" rows="4" cols="5"/>
    <item y="-7"/>
  </items>
  <ignored/>
</level>)"));
    const auto& items = info.levels()->at(0).items();
    ASSERT_TRUE(items);
    ASSERT_EQ(items->size(), 2u);
    const auto& a = (*items)[0];
    EXPECT_EQ((std::vector{a.x(), a.y(), a.level(), a.rows(), a.cols()}), (std::vector{1, 2, 3, 4, 5}));
    const auto& b = (*items)[1];
    EXPECT_EQ((std::vector{b.x(), b.y(), b.level(), b.rows(), b.cols()}), (std::vector{0, -7, 0, 0, 0}));
    EXPECT_FALSE(info.levels()->at(0).tiles());
}

TEST_F(Levels, EmptyNameGivesNoListAndNoLog) {
    eng::log::Capture capture;
    LevelsInfo info("");
    EXPECT_FALSE(info.levels());
    EXPECT_TRUE(capture.lines().empty());
    EXPECT_FALSE(LevelsInfo(static_cast<const Document*>(nullptr)).levels());
    EXPECT_TRUE(capture.lines().empty());
}

// A resource that does not exist is only worth an Info line and does not throw, unlike one that
// exists but cannot be read.
TEST_F(Levels, MissingResourceLogsOneInfoLine) {
    TempAssets assets;
    eng::log::Capture capture;
    LevelsInfo info("xml/nothing");
    EXPECT_FALSE(info.levels());
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_EQ(capture.lines()[0].level, LogLevel::Info);
    EXPECT_EQ(capture.lines()[0].text, "Asset xml/nothing not found!");
}

TEST_F(Levels, ReadsFromAResourceAndAnEmptyLevelList) {
    TempAssets assets;
    assets.write("xml/few.xml", wrap("<level id=\"1\"/><level id=\"2\" type=\"simple\"/>"));
    assets.write("xml/none.xml", "<?xml version=\"1.0\"?><game><levels/></game>");
    EXPECT_EQ(LevelsInfo("xml/few").levels()->size(), 2u);
    // An editor's byte-order mark before the declaration is no content.
    assets.write("xml/marked.xml", "\xEF\xBB\xBF" + wrap("<level id=\"1\"/>"));
    EXPECT_EQ(LevelsInfo("xml/marked").levels()->size(), 1u);
    LevelsInfo none("xml/none");
    ASSERT_TRUE(none.levels());
    EXPECT_TRUE(none.levels()->empty());
}

// The safe loader test looks only for the first entry of mentions, so that list must not be empty.
struct BadContent {
    const char* name;
    std::string text;
    std::vector<std::string> mentions; // parts the message must contain besides the resource name
};

const BadContent kBad[] = {
    {"unclosed tag",
     "<?xml version=\"1.0\"?>\n<game>\n<levels>\n<level id=\"1\">\n</levels></game>",
     {"line 5", "malformed XML", "Start-end tags mismatch"}},
    {"comment in the level list",
     "<?xml version=\"1.0\"?>\n<game>\n<levels>\n<!-- soon -->\n<level id=\"1\"/></levels></game>",
     {"line 4", "level list holds a comment, expected an element"}},
    {"instruction in the level list",
     "<?xml version=\"1.0\"?><game><levels><?p x?></levels></game>",
     {"level list holds a processing instruction"}},
    {"root without children", "<?xml version=\"1.0\"?>\n<game/>", {"line 2", "<game> has no children"}},
    {"bad number",
     "<?xml version=\"1.0\"?>\n<game><levels>\n<level id=\"1\"/>\n<level id=\"two\"/></levels></game>",
     {"line 4", "\"id\"", "\"two\"", "not an integer"}},
    {"no node before the root",
     "<game><levels><level id=\"1\"/></levels></game>",
     {"no node before the root"}},
    {"second node not the root",
     "<?xml version=\"1.0\"?><!-- c --><game><levels/></game>",
     {"second node of the document is a comment"}},
    {"comment as the level list",
     "<?xml version=\"1.0\"?><game><!-- c --><levels/></game>",
     {"first child is a comment"}},
    {"items level without children",
     "<?xml version=\"1.0\"?><game><levels><level id=\"6\" type=\"items\"/></levels></game>",
     {"level 6", "no item list"}},
    {"comment in an item list",
     "<?xml version=\"1.0\"?><game><levels><level type=\"items\"><l><i/><!--x--></l></level></levels></game>",
     {"item list holds a comment"}},
    {"comment among tiles rows",
     "<?xml version=\"1.0\"?><game><levels><level type=\"tiles\"><r "
     "data=\"1\"/><!--x--></level></levels></game>",
     {"\"tiles\" holds a comment"}},
    {"bad tile number",
     "<?xml version=\"1.0\"?><game><levels><level type=\"tiles\"><r data=\"1,x\"/></level></levels></game>",
     {"\"data\"", "\"1,x\""}},
};

TEST_F(Levels, UnreadableContentThrowsNamingTheFileAndTheProblem) {
    for (const BadContent& c : kBad) {
        SCOPED_TRACE(c.name);
        TempAssets assets;
        assets.write("xml/levels.xml", c.text);
        try {
            LevelsInfo info("xml/levels");
            // Reached only if nothing was thrown; it records the failure and lets the remaining
            // cases run.
            ADD_FAILURE() << "no error";
        } catch (const ContentError& e) {
            std::string what = e.what();
            EXPECT_EQ(e.resource(), "xml/levels");
            // Searching backwards from position 0 can match only at the very start, so this is a
            // prefix test.
            EXPECT_EQ(what.rfind("xml/levels: ", 0), 0u) << what;
            for (const std::string& part : c.mentions)
                EXPECT_NE(what.find(part), std::string::npos) << what;
        }
    }
}

TEST_F(Levels, SafeLoaderWritesOneErrorLineAndGivesAnEmptyRecord) {
    for (const BadContent& c : kBad) {
        SCOPED_TRACE(c.name);
        TempAssets assets;
        assets.write("xml/levels.xml", c.text);
        eng::log::Capture capture;
        LevelsInfo info = LevelsInfo::loadOrEmpty("xml/levels");
        EXPECT_FALSE(info.levels());
        // Must stop the test on a mismatch, since the next checks index the first line.
        ASSERT_EQ(capture.lines().size(), 1u);
        EXPECT_EQ(capture.lines()[0].level, LogLevel::Error);
        EXPECT_EQ(capture.lines()[0].text.rfind("xml/levels: ", 0), 0u) << capture.lines()[0].text;
        EXPECT_NE(capture.lines()[0].text.find(c.mentions.front()), std::string::npos)
            << capture.lines()[0].text;
    }
}

TEST_F(Levels, SafeLoaderPassesGoodContentThroughSilently) {
    TempAssets assets;
    assets.write("xml/levels.xml", wrap("<level id=\"1\"/>"));
    eng::log::Capture capture;
    EXPECT_EQ(LevelsInfo::loadOrEmpty("xml/levels").levels()->size(), 1u);
    EXPECT_TRUE(capture.lines().empty());
}

TEST_F(Levels, ShippedLevelListHasSixtySimpleLevelsInOrder) {
    eng::log::Capture capture;
    LevelsInfo info("xml/levels");
    ASSERT_TRUE(info.levels());
    ASSERT_EQ(info.levels()->size(), 60u);
    // Ids count from 1, so index 0 holds level 1 and index 59 holds level 60.
    for (int i = 0; i < 60; ++i) {
        EXPECT_EQ((*info.levels())[i].id(), i + 1);
        EXPECT_EQ((*info.levels())[i].type(), LevelInfo::TYPE_SIMPLE);
    }
    EXPECT_TRUE(capture.lines().empty());
}

} // namespace
