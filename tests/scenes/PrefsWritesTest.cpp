// What the screens write to the preference file: at most one write in a frame, whatever the
// frame changed, and none in frames that change nothing.
#include "ScreenFixture.h"

#include "platform/core/Prefs.h"

namespace {

class PrefsWritesTest : public ScreenFixture {};

TEST_F(PrefsWritesTest, AFreshFolderIntoTheLevelSelectWritesAtMostOnceAFrame) {
    start(1280, 720);
    ASSERT_TRUE(driver->load("Menu"));
    eng::Prefs& prefs = driver->engine().prefs();
    int frames = 0, writes = 0, backups = 0;
    auto frame = [&] {
        // Copied by value before the frame runs: the counters are running totals, so a frame's own
        // writes are the difference, e.g. 3 after and 2 before is one write.
        const eng::Prefs::Writes before = prefs.writes();
        driver->frames(1);
        ++frames;
        const int file = prefs.writes().file - before.file, backup = prefs.writes().backup - before.backup;
        EXPECT_LE(file, 1) << "frame " << frames;
        EXPECT_LE(backup, 1) << "frame " << frames;
        writes += file;
        backups += backup;
    };
    for (int i = 0; i < 30; ++i)
        frame();
    eng::GameObject* play = find("PlayBtn");
    ASSERT_TRUE(play);
    const eng::Vec2 at = driver->screenOf(*play);
    driver->press(at);
    // Press and release have a frame between them, so the button sees the two in separate frames.
    frame();
    driver->release(at);
    // Stops at the scene change or after 60 frames; the assertion below tells the two apart.
    for (int i = 0; i < 60 && scene() != "Levels"; ++i)
        frame();
    ASSERT_EQ(scene(), "Levels");
    for (int i = 0; i < 60; ++i)
        frame();
    // Taken after 60 frames in the new scene, so writes caused by entering it don't count against
    // the quiet frames.
    const eng::Prefs::Writes settled = prefs.writes();
    for (int i = 0; i < 120; ++i)
        frame();
    EXPECT_EQ(prefs.writes().file, settled.file) << "frames that change nothing write nothing";
    EXPECT_EQ(prefs.writes().backup, settled.backup);
    // Covers at most 30 + 1 + 60 + 60 + 120 = 271 frames.
    EXPECT_LE(writes, 4) << "file writes in " << frames << " frames";
    EXPECT_LE(backups, 4);
    // Without this, a change left pending would also pass as no writes.
    EXPECT_FALSE(prefs.unsaved());
}

} // namespace
