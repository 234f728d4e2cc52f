/*
 * Checks how tab-separated text becomes rows of cells, first from strings handed straight to the
 * reader, then from a resource file. The second test needs its temporary assets root in place
 * before a reader is built, because the reader finds its text there by name, without the
 * extension.
 */
#include "data/CSVReader.h"
#include "TempAssets.h"
#include "platform/core/Log.h"

#include <gtest/gtest.h>

using data::CSVReader;
using data::Table;

namespace {

TEST(CSVReader, SplitsRowsAtLineFeedsAndCellsAtTabs) {
    struct Case {
        const char* name;
        std::string text;
        Table rows;
    };
    // A line feed at the very end opens one more row with a single empty cell, which is why even
    // empty text has one row. Backslashes do not escape each other: two backslashes and an n give
    // one backslash followed by a line feed.
    const Case cases[] = {
        {"plain", "a\tb\nc", {{"a", "b"}, {"c"}}},
        {"trailing line feed", "a\tb\n", {{"a", "b"}, {""}}},
        {"empty text", "", {{""}}},
        {"empty cells and lines", "\t\t\n\nx", {{"", "", ""}, {""}, {"x"}}},
        {"CR LF rows", "k\tv\r\nhello\tHello\r\n", {{"k", "v"}, {"hello", "Hello"}, {""}}},
        {"a lone CR ends a row (old line ends)", "k\tv\rnext\tw\r", {{"k", "v"}, {"next", "w"}, {""}}},
        {"escaped line feed", "first\\nsecond", {{"first\nsecond"}}},
        {"escaped tab", "a\\tb\tc", {{"a\tb", "c"}}},
        {"backslash before the escape", "\\\\n", {{"\\\n"}}},
        {"other escapes stay", "\\x\\\"\\r", {{"\\x\\\"\\r"}}},
        {"quotes are ordinary", "\"q\tr\"\tz", {{"\"q", "r\"", "z"}}},
        {"byte-order mark at the start", "\xEF\xBB\xBFk\tv\n\xEF\xBB\xBFx", {{"k", "v"}, {"\xEF\xBB\xBFx"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSVReader reader = CSVReader::fromText(c.text);
        ASSERT_TRUE(reader.data());
        EXPECT_EQ(*reader.data(), c.rows);
    }
}

TEST(CSVReader, LoadsATextResourceAndStaysAbsentSilentlyWithoutOne) {
    eng::log::setEcho(false);
    TempAssets assets;
    assets.write("xml/table.csv", "key\tRU\tEN\r\nhello\t\xD0\x9F\tHello\r\n");
    eng::log::Capture capture;
    CSVReader reader("xml/table");
    ASSERT_TRUE(reader.data());
    EXPECT_EQ(*reader.data(), (Table{{"key", "RU", "EN"}, {"hello", "\xD0\x9F", "Hello"}, {""}}));

    EXPECT_FALSE(CSVReader("xml/missing").data());
    EXPECT_FALSE(CSVReader("").data());
    // The capture opened before the first load, so neither the good table nor the two absent ones
    // may log a line.
    EXPECT_TRUE(capture.lines().empty());
    eng::log::setEcho(true);
}

} // namespace
