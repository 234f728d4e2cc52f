#include "scenes/Levels.h"
#include "ScreenFixture.h"
#include "platform/core/Prefs.h"
#include "platform/scene/Motion.h"
#include "ui/MLabel.h"
#include "ui/MLevelButton.h"

#include <algorithm>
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
        EXPECT_EQ(shownStars(*b), 0);
        const eng::GameObject* lock = nullptr;
        const eng::GameObject* pic = nullptr;
        levels->btns[static_cast<size_t>(i)]->visit(false, [&](const eng::GameObject& o) {
            if (o.name() == "Lock") lock = &o;
            if (o.name() == "Pic") pic = &o;
            // Closed or open, nothing of a tile lets the background show through.
            if (auto* r = o.getComponent<eng::RenderComponent>()) {
                EXPECT_FLOAT_EQ(r->materialColor.a, 1.f) << o.name();
            }
            return true;
        });
        EXPECT_EQ(lock != nullptr, i > 0); // a lock in place of the stars on every closed level
        ASSERT_TRUE(pic);
        EXPECT_EQ(pic->getComponent<eng::SpriteRenderer>()->sprite().path,
                  i == 0 ? "img/ui/level_button" : "img/ui/level_button_locked");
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

// The next level to play (the highest open one) glows behind its picture, and only it; the glow
// pulses gently with motion on and stands still with less motion.
TEST_F(LevelsTest, TheNextLevelToPlayGlowsAndPulsesOnlyWithMotion) {
    for (const bool motion : {true, false}) {
        SCOPED_TRACE(motion ? "motion" : "less motion");
        start();
        MApplication& app = appFirst();
        app.profile.setLevels(2); // levels 1 to 3 open
        eng::motion::setDecorative(motion);
        Levels* levels = openLevels();
        ASSERT_TRUE(levels);
        int marked = -1;
        for (int i = 0; i < 16; ++i)
            levels->btns[static_cast<size_t>(i)]->visit(false, [&](const eng::GameObject& o) {
                if (o.name() == Levels::kNextMarker) {
                    EXPECT_EQ(marked, -1) << "a second marker";
                    marked = i;
                    EXPECT_EQ(o.transform().parent()->gameObject().name(), "Pic");
                }
                return true;
            });
        EXPECT_EQ(marked, 2);
        eng::GameObject* marker = find(Levels::kNextMarker);
        ASSERT_TRUE(marker);
        float least = 10, most = 0;
        for (int f = 0; f < 120; ++f) { // two seconds: more than one pulse
            driver->frames(1);
            least = std::min(least, marker->transform().localScale().x);
            most = std::max(most, marker->transform().localScale().x);
        }
        if (motion) {
            EXPECT_NEAR(most - least, Levels::kMarkerPulse, 0.01f);
        } else {
            EXPECT_FLOAT_EQ(least, 1.f);
            EXPECT_FLOAT_EQ(most, 1.f);
        }
        eng::motion::setDecorative(true);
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

// The grid takes the arrangement with the largest tiles: two rows of eight on wide screens, four
// of four on tall ones; it stays below both top buttons and is laid out again when the screen turns.
TEST_F(LevelsTest, TheGridTakesTheShapeOfTheScreenAndFollowsARotation) {
    start(1280, 720);
    Levels* levels = openLevels();
    ASSERT_TRUE(levels);
    Levels::Layout l = levels->layout();
    EXPECT_EQ(l.cols, 8);
    EXPECT_EQ(l.rows, 2);
    const float wide = levels->btns[0]->transform().localScale().x;
    for (const char* top : {"BackBtn", "ResumeBtn"}) {
        const eng::Bounds b = find(top)->getComponent<eng::RenderComponent>()->bounds();
        for (eng::GameObject* t : levels->btns)
            EXPECT_LT(t->getComponentInChildren<MLevelButton>()->y() + 0.5f * l.pitch, b.min.y + 1e-3f)
                << top;
    }
    driver->resize(720, 1280);
    driver->frames(2);
    l = levels->layout();
    EXPECT_EQ(l.cols, 4);
    EXPECT_EQ(l.rows, 4);
    EXPECT_GT(levels->btns[0]->transform().localScale().x, wide); // more room for each tile
    const eng::Vec3 p = levels->btns[5]->transform().position();
    EXPECT_NEAR(p.x, levels->cellCentre(l, 5).x, 1e-4f);
    EXPECT_NEAR(p.y, levels->cellCentre(l, 5).y, 1e-4f);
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
