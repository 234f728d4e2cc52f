#include "AppFixture.h"

namespace {

class ProfileTest : public AppFixture {
  protected:
    // Reads the store back from disk, as a restart would.
    eng::Prefs& reload() {
        driver->engine().prefs().open(driver->prefsFolder());
        return driver->engine().prefs();
    }
    BaseProfile profile;
};

TEST_F(ProfileTest, FirstReadsCreateTheDefaultsOnDisk) {
    EXPECT_EQ(profile.levels(), 1);
    EXPECT_FLOAT_EQ(profile.musicVolume(), 0.5f);
    EXPECT_FLOAT_EQ(profile.soundVolume(), 1.f);
    EXPECT_EQ(profile.getStars(7), 0);
    EXPECT_TRUE(profile.isSound());
    eng::Prefs& p = reload();
    EXPECT_EQ(p.getInt("maxLevel"), 1);
    EXPECT_FLOAT_EQ(p.getFloat("musicVolume"), 0.5f);
    EXPECT_TRUE(p.hasKey("level7"));
    EXPECT_EQ(p.getInt("level7"), 0);
    EXPECT_EQ(p.getInt("isSound"), 1);
}

TEST_F(ProfileTest, OpenLevelCountRisesAndNeverFalls) {
    struct Step {
        int set;
        int stored;
        bool logsSave;
    };
    // Fresh install: completing index 0 opens level 2; then maxLevel 5 cases.
    {
        eng::log::Capture cap;
        profile.setLevels(1);
        EXPECT_EQ(reload().getInt("maxLevel"), 2);
        EXPECT_TRUE(cap.contains("save", eng::LogLevel::Info));
    }
    driver->engine().prefs().setInt("maxLevel", 5);
    driver->engine().prefs().flush();
    const Step steps[] = {{3, 5, false}, {5, 6, true}, {4, 6, false}, {6, 7, true}};
    for (const Step& s : steps) {
        eng::log::Capture cap;
        profile.setLevels(s.set);
        EXPECT_EQ(reload().getInt("maxLevel"), s.stored) << s.set;
        EXPECT_EQ(cap.contains("save", eng::LogLevel::Info), s.logsSave) << s.set;
    }
}

TEST_F(ProfileTest, WritesFlushAtOnceAndOverwrite) {
    profile.setStars(3, 3);
    profile.setStars(3, 1);
    profile.setMusicVolume(0.3f);
    profile.setIsMusic(false);
    profile.setScore(12);
    profile.setGold(4);
    eng::Prefs& p = reload();
    EXPECT_EQ(p.getInt("level3"), 1);
    EXPECT_FLOAT_EQ(p.getFloat("musicVolume"), 0.3f);
    EXPECT_EQ(p.getInt("isMusic"), 0);
    EXPECT_EQ(profile.score(), 12);
    EXPECT_EQ(profile.gold(), 4);
}

TEST_F(ProfileTest, SwitchIsTrueOnlyForExactlyOne) {
    driver->engine().prefs().setInt("isSound", 2);
    EXPECT_FALSE(profile.isSound());
    driver->engine().prefs().setFloat("isMusic", 1.f); // wrong kind reads as zero
    EXPECT_FALSE(profile.isMusic());
}

} // namespace
