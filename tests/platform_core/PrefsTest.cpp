#include "platform/core/Prefs.h"
#include "platform/core/Log.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using namespace eng;

namespace {

TEST(Prefs, ValuesSurviveAReloadFromDisk) {
    testsupport::TempDir dir;
    {
        Prefs p;
        p.open(dir.path());
        p.setInt("maxLevel", 5);
        p.setFloat("musicVolume", 0.25f);
        p.setString("LoadScene", "Game");
        EXPECT_TRUE(p.flush());
        p.setInt("unflushed", 1);
    }
    Prefs q;
    q.open(dir.path());
    EXPECT_EQ(q.getInt("maxLevel"), 5);
    EXPECT_FLOAT_EQ(q.getFloat("musicVolume"), 0.25f);
    EXPECT_EQ(q.getString("LoadScene"), "Game");
    EXPECT_FALSE(q.hasKey("unflushed"));
    EXPECT_EQ(q.getInt("musicVolume"), 0); // another type reads as the default
}

// Garbage, a truncated file and an empty file: defaults, one error line, the file kept aside.
TEST(Prefs, DamagedFileGivesDefaultsOneErrorAndIsKeptAside) {
    const char* damages[] = {"\x01\x02garbage", "{\"version\":1,\"int\":{\"maxLevel\":", "",
                             "{\"version\":1,\"int\":{\"maxLevel\":2},\"float\":{\"v\":1e39},\"string\":{}}"};
    for (const char* damage : damages) {
        testsupport::TempDir dir;
        dir.write("prefs.json", damage);
        log::Capture cap;
        Prefs p;
        p.open(dir.path());
        EXPECT_FALSE(p.hasKey("maxLevel"));
        EXPECT_EQ(cap.count(LogLevel::Error), 1) << damage;
        bool kept = false;
        for (auto& f : std::filesystem::directory_iterator(dir.path()))
            if (f.path().filename().string().rfind("prefs.json.damaged-", 0) == 0)
                kept = dir.read(f.path().filename().string()) == damage;
        EXPECT_TRUE(kept) << damage;
        p.setInt("x", 1);
        EXPECT_TRUE(p.flush());
    }
}

TEST(Prefs, DamagedFileFallsBackToTheLastGoodCopy) {
    testsupport::TempDir dir;
    {
        Prefs p;
        p.open(dir.path());
        p.setInt("maxLevel", 3);
        p.flush();
        p.setInt("maxLevel", 4);
        p.flush(); // the file with 3 becomes the backup
    }
    dir.write("prefs.json", "{\"version\":1,\"int\":{\"max");
    log::Capture cap;
    Prefs q;
    q.open(dir.path());
    EXPECT_EQ(q.getInt("maxLevel"), 3);
    EXPECT_TRUE(cap.contains("starting from the last good copy", LogLevel::Error));
}

TEST(Prefs, FailedFlushKeepsTheOldFile) {
    testsupport::TempDir dir;
    Prefs p;
    p.open(dir.path());
    p.setInt("a", 1);
    ASSERT_TRUE(p.flush());
    std::string before = dir.read("prefs.json");
    // A directory where the temporary file would go makes the write fail.
    std::filesystem::create_directory(dir.path() / "prefs.json.tmp");
    p.setInt("a", 2);
    log::Capture cap;
    EXPECT_FALSE(p.flush());
    EXPECT_TRUE(cap.contains("previous file kept", LogLevel::Error));
    EXPECT_EQ(dir.read("prefs.json"), before);
}

} // namespace
