#include "scenes/Levels.h"
#include "ScreenFixture.h"
#include "platform/core/Prefs.h"
#include "ui/MLabel.h"
#include "ui/MLevelButton.h"

#include <cmath>

namespace {

class LevelsTest : public ScreenFixture {
  protected:
    Levels* openLevels() {
        EXPECT_TRUE(driver->load("Levels"));
        driver->frames(1); // the copies start in the frame after the grid is built
        return driver->engine().findObjectOfType<Levels>();
    }
    static MLevelButton* button(Levels& l, int i) {
        return l.btns.at(static_cast<size_t>(i))->getComponent<MLevelButton>();
    }
    static std::string number(Levels& l, int i) {
        return l.btns.at(static_cast<size_t>(i))->getComponentInChildren<MLabel>()->text();
    }
    static int shownStars(MLevelButton& b) {
        int n = 0;
        for (MStar* s : b.stars)
            if (s && s->fullstar && s->fullstar->activeInHierarchy() &&
                s->fullstar->getComponent<eng::RenderComponent>()->enabled())
                ++n;
        return n;
    }
    void tapButton(Levels& l, int i) { driver->tap(driver->screenOf(*l.btns.at(static_cast<size_t>(i)))); }
};

TEST_F(LevelsTest, FreshProfileOpensOnlyTheFirstOfSixteenNumberedButtons) {
    start();
    Levels* levels = openLevels();
    ASSERT_TRUE(levels);
    ASSERT_EQ(levels->btns.size(), 16u);
    EXPECT_EQ(find("Tile"), nullptr); // the template is gone once the grid is built
    for (int i = 0; i < 16; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(number(*levels, i), std::to_string(i + 1));
        MLevelButton* b = button(*levels, i);
        EXPECT_EQ(b->enable(), i == 0);
        EXPECT_FLOAT_EQ(b->alpha(), i == 0 ? 1.f : 0.5f);
        EXPECT_EQ(shownStars(*b), 0);
        const eng::GameObject* lock = nullptr;
        levels->btns[static_cast<size_t>(i)]->visit(false, [&](const eng::GameObject& o) {
            if (o.name() == "Lock") lock = &o;
            return lock == nullptr;
        });
        EXPECT_EQ(lock != nullptr, i > 0); // a lock in place of the stars on every closed level
    }
    tapButton(*levels, 1);        // locked: nothing happens
    ASSERT_EQ(scene(), "Levels"); // the next tap needs the grid still there
    tapButton(*levels, 0);
    ASSERT_EQ(scene(), "Game");
    EXPECT_EQ(MApplication::instance().currentLevel, 0);
    EXPECT_EQ(driver->engine().prefs().getInt("CurLvl", -1), 0);
}

TEST_F(LevelsTest, OpenedLevelsAndStarsComeFromTheProfileOrTheScreenshotSwitch) {
    struct Case {
        bool screenshotUnlock;
        int open;
    } cases[] = {{false, 5}, {true, 16}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screenshotUnlock);
        start();
        MApplication& app = appFirst();
        app.screenshotUnlock = c.screenshotUnlock;
        app.profile.setLevels(4);
        ASSERT_EQ(app.profile.levels(), 5);
        app.profile.setStars(3, 2);
        Levels* levels = openLevels();
        ASSERT_TRUE(levels);
        for (int i = 0; i < 16; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(button(*levels, i)->enable(), i < c.open);
            EXPECT_EQ(shownStars(*button(*levels, i)), i == 3 ? 2 : 0);
        }
        TearDown();
        SetUp();
    }
}

TEST_F(LevelsTest, APickedLevelIsStoredForTheGameAndResumeKeepsTheStoredOne) {
    start();
    MApplication& app = appFirst();
    app.screenshotUnlock = true;
    Levels* levels = openLevels();
    ASSERT_TRUE(levels);
    tapButton(*levels, 6);
    EXPECT_EQ(scene(), "Game");
    EXPECT_EQ(app.currentLevel, 6);
    eng::Prefs onDisk; // flushed at once: a fresh store reads it back
    onDisk.open(driver->prefsFolder());
    EXPECT_EQ(onDisk.getInt("CurLvl", -1), 6);

    ASSERT_TRUE(openLevels());
    driver->press(driver->screenOf(*find("ResumeBtn")));
    driver->frames(1); // acts on the press, before any release
    EXPECT_EQ(scene(), "Game");
    EXPECT_EQ(app.currentLevel, 0);
    EXPECT_EQ(driver->engine().prefs().getInt("CurLvl", -1), 6);
}

// The grid over the game area: in landscape a strip as tall as the back button stays free above
// it and the buttons shrink to match; in portrait the gap below the view's edge already holds the
// back button (ov = 0), so the rows share the whole game area at full size.
TEST_F(LevelsTest, GridCellsAndScaleFollowTheReserveStrip) {
    struct Case {
        int w, h;
        float scale;
        eng::Vec2 first, last;
    } cases[] = {
        {1280,
         720,
         4.875f / 6.075f,
         {-3.6f, 3.6f - 1.21875f * 0.5f - 1.2f + 0.05f},
         {3.6f, 3.6f - 1.21875f * 3.5f - 1.2f + 0.05f}},
        {720, 1280, 1.f, {-2.7f, 4.8f - 1.2f + 0.05f}, {2.7f, 4.8f - 2.4f * 3.5f + 0.05f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.w);
        start(c.w, c.h);
        Levels* levels = openLevels();
        ASSERT_TRUE(levels);
        const eng::Vec3 a = levels->btns.front()->transform().position();
        const eng::Vec3 b = levels->btns.back()->transform().position();
        EXPECT_NEAR(a.x, c.first.x, 1e-4f);
        EXPECT_NEAR(a.y, c.first.y, 1e-4f);
        EXPECT_NEAR(b.x, c.last.x, 1e-4f);
        EXPECT_NEAR(b.y, c.last.y, 1e-4f);
        EXPECT_NEAR(levels->btns[5]->transform().localScale().x, c.scale, 1e-5f);
        TearDown();
        SetUp();
    }
}

TEST_F(LevelsTest, ARotationMovesTheButtonsButKeepsTheirScale) {
    start(1280, 720);
    Levels* levels = openLevels();
    ASSERT_TRUE(levels);
    const float built = levels->btns[0]->transform().localScale().x;
    ASSERT_LT(built, 1.f);
    driver->resize(720, 1280);
    driver->frames(2);
    const eng::Vec3 p = levels->btns[0]->transform().position();
    EXPECT_NEAR(p.x, -2.7f, 1e-4f);
    EXPECT_NEAR(p.y, 3.65f, 1e-4f);
    EXPECT_FLOAT_EQ(levels->btns[0]->transform().localScale().x, built);
    // Still tappable where it now stands.
    tapButton(*levels, 0);
    EXPECT_EQ(scene(), "Game");
}

TEST_F(LevelsTest, BackButtonAndBackKeyReturnToTheMenu) {
    start(1280, 720, {"Game", "Menu"});
    openLevels();
    bool upPlayed = false;
    probe([&] { upPlayed = upPlayed || playing("UpSnd"); });
    tap("BackBtn");
    EXPECT_EQ(scene(), "Menu");
    EXPECT_TRUE(upPlayed);

    openLevels();
    driver->back();
    driver->frames(1);
    EXPECT_EQ(scene(), "Menu");
}

} // namespace
