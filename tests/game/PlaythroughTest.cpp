// Twenty levels played through injected touches only, as a child plays them: open the tray, take
// an instrument, drag it over each damage (staged ones in their order), press next, press the
// level-finished popup's button, and on to the next level; then the pause popup by the back key.
#include "GameFixture.h"

#include "ads/HouseAd.h"
#include "game/Healing.h"
#include "scenes/MFinishLvl.h"
#include "scenes/MPause.h"

#include <chrono>

class PlaythroughTest : public GameFixture {
  protected:
    void touchTap(eng::Vec2 p) { touch().tap(p); }
    void touchTapObject(const std::string& name) {
        eng::GameObject* o = find(name);
        ASSERT_NE(o, nullptr) << name;
        touchTap(screenOf(o->transform().position()));
    }
    bool onScreen(eng::Vec2 p) {
        return p.x > 2 && p.y > 2 && p.x < engine().screenWidth() - 2 && p.y < engine().screenHeight() - 2;
    }
    bool overAButton(eng::Vec2 p) {
        const eng::Vec3 w = eng::Camera::main()->screenToWorldPoint({p.x, p.y, 0});
        for (eng::Collider2D* c : eng::physics2d::overlapPointAll(w.xy()))
            if (c->gameObject().compareTag("Btn")) return true;
        return false;
    }
    /// On the advertisement's levels the interstitial comes over the game: wait for its close
    /// button and tap it, as a parent would.
    /// Closes the advertisement through its close button. On a level that shows one it waits for
    /// it: the first time the service needs its few seconds to become ready.
    bool dismissAdvertisement(bool expected) {
        frames(2);
        HouseAd* ad = nullptr;
        if (expected)
            driver->until([&] { return (ad = engine().findObjectOfType<HouseAd>()) != nullptr; }, 420);
        else
            ad = engine().findObjectOfType<HouseAd>();
        if (!ad) return false;
        EXPECT_TRUE(driver->until([&] { return ad->closeShown(); }, 400));
        touchTap(screenOf(ad->closeBtn->transform().position()));
        frames(2);
        EXPECT_EQ(engine().findObjectOfType<HouseAd>(), nullptr);
        return true;
    }
    /// The instrument a damage needs now, or -1 when it is healed.
    int needs(eng::GameObject& d) {
        if (auto* ds = d.getComponent<DamageScript>()) {
            if (ds->CurD >= static_cast<int>(ds->Damages.size())) return -1;
            return healing::toolForStage(d.name(), ds->CurD);
        }
        auto* cc = d.getComponent<eng::CircleCollider2D>();
        if (!cc || !cc->enabled() || d.name() == "elem_removed") return -1;
        return healing::instrumentOfTag(d.tag());
    }
    /// Drags the held instrument i onto the damage with a finger, from the first side where the
    /// finger lands on the screen and on no button.
    void dragOnto(int i, eng::Vec3 target) {
        for (eng::Vec3 side :
             {eng::Vec3{0, -0.9f, 0}, eng::Vec3{0, 0.9f, 0}, eng::Vec3{-0.9f, 0, 0}, eng::Vec3{0.9f, 0, 0}}) {
            const eng::Vec2 from = pointerFor(i, target + side), to = pointerFor(i, target);
            if (!onScreen(from) || !onScreen(to) || overAButton(from)) continue;
            touch().drag(from, to, 3);
            return;
        }
        ADD_FAILURE() << "no way to reach the damage at " << target.x << ", " << target.y;
    }
    /// Heals every damage of the level; returns the strokes made.
    int healLevel() {
        touchTapObject("moveBtn");
        EXPECT_TRUE(game()->ShowBtns);
        int strokes = 0;
        for (int round = 0; round < 4 && !game()->LevelFinished; ++round)
            for (int i = 0; i < healing::kInstrumentCount && !game()->LevelFinished; ++i) {
                std::vector<eng::GameObject*> todo;
                for (eng::GameObject* d : damages())
                    if (needs(*d) == i) todo.push_back(d);
                if (todo.empty()) continue;
                eng::GameObject* button = game()->btns[static_cast<size_t>(i)];
                EXPECT_TRUE(button->activeInHierarchy()) << "the tray offers instrument " << i + 1;
                if (game()->instrument != tool(i)) touchTap(screenOf(button->transform().position()));
                EXPECT_EQ(game()->instrument, tool(i));
                for (eng::GameObject* d : todo)
                    if (!game()->LevelFinished && needs(*d) == i) {
                        dragOnto(i, d->transform().position());
                        ++strokes;
                    }
            }
        return strokes;
    }
};

TEST_F(PlaythroughTest, Levels1To20ByTouchOnly) {
    const auto t0 = std::chrono::steady_clock::now();
    eng::random::seed(2024);
    startLevel(0);
    int totalStrokes = 0, totalPoints = 0, ads = 0;
    for (int level = 0; level < 20; ++level) {
        SCOPED_TRACE("level index " + std::to_string(level));
        ASSERT_EQ(game()->currentLevel, level);
        const int points = game()->TotalCountHeal;
        ASSERT_GT(points, 0);
        const bool adLevel = level >= 6 && level % 3 == 0;
        const bool ad = dismissAdvertisement(adLevel);
        EXPECT_EQ(ad, adLevel);
        ads += ad ? 1 : 0;
        totalStrokes += healLevel();
        totalPoints += points;
        ASSERT_TRUE(game()->LevelFinished) << game()->CurrentCountHeal << " of " << points;
        EXPECT_EQ(game()->CurrentCountHeal, points);
        frames(1);
        touchTapObject("NextBtn");
        EXPECT_EQ(engine().prefs().getInt("CurLvl"), level + 1);
        ASSERT_TRUE(driver->until([&] { return engine().findObjectOfType<MFinishLvl>() != nullptr; }, 90));
        frames(1);
        EXPECT_EQ(engine().timeScale(), 0.f);
        auto* popup = engine().findObjectOfType<MFinishLvl>();
        touchTap(screenOf(popup->resumeBtn->transform().position()));
        ASSERT_TRUE(driver->until([&] { return game() && game()->currentLevel == level + 1; }, 10));
        frames(1);
        EXPECT_EQ(engine().timeScale(), 1.f);
        EXPECT_EQ(engine().prefs().getInt("level" + std::to_string(level)), 3);
    }
    EXPECT_EQ(engine().prefs().getInt("maxLevel"), 21);
    // Four or five spots a child: about a hundred and fifty heal points in twenty levels.
    EXPECT_GT(totalPoints, 120);
    EXPECT_GT(totalStrokes, 100);
    EXPECT_EQ(ads, 5) << "levels 7, 10, 13, 16 and 19";

    // The back key opens the pause popup over the new level and closes it again.
    driver->back();
    frames(1);
    ASSERT_NE(engine().findObjectOfType<MPause>(), nullptr);
    EXPECT_EQ(engine().timeScale(), 0.f);
    driver->back();
    frames(1);
    EXPECT_EQ(engine().findObjectOfType<MPause>(), nullptr);
    EXPECT_EQ(engine().timeScale(), 1.f);
    ASSERT_NE(game(), nullptr) << "the back key closes the pause popup and stays in the game";
    EXPECT_EQ(game()->currentLevel, 20);

    const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    RecordProperty("seconds", std::to_string(secs));
    EXPECT_LT(secs, 20.0);
}
