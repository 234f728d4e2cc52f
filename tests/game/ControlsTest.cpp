// The game scene's controls: level and advertisement, the next-level button and the popups, the
// menu button, restyling, music, and a layout that keeps every control on screen.
#include "GameFixture.h"

#include "scenes/MFinishLvl.h"
#include "scenes/MPause.h"

#include "support/Layout.h"

#include <set>

class ControlsTest : public GameFixture {
  protected:
    template <class T> int count() { return static_cast<int>(engine().findObjectsOfType<T>().size()); }
    /// Completes the level through a real heal of its only damage.
    void completeLevel() {
        clearDamages();
        place(0, 35, 1);
        takeTool(0);
        strokeOnto(0, game()->AllDots[35]->transform().position());
        ASSERT_TRUE(game()->LevelFinished);
    }
};

// The number goes where the language's pattern puts it; a pattern without a place gets it after.
TEST(DayText, NumberTakesThePlaceOfThePattern) {
    const struct {
        const char* pattern;
        int day;
        const char* shown;
    } cases[] = {{"Day {n}", 12, "Day 12"}, {"{n}にちめ", 3, "3にちめ"}, {"第{n}天", 1, "第1天"},
                 {"{n}일째", 20, "20일째"}, {"Tag", 2, "Tag 2"},         {"", 5, "5"}};
    for (const auto& c : cases)
        EXPECT_EQ(Game::dayText(c.pattern, c.day), c.shown) << c.pattern;
}

TEST_F(ControlsTest, WithoutAStoredLevelTheFirstIsPlayed) {
    startLevel(-1);
    EXPECT_EQ(game()->currentLevel, 0);
    EXPECT_EQ(game()->LevelTxt->text, Game::dayText(data::Localization::getText("dday"), 1));
    EXPECT_EQ(game()->LevelTxt->text.find("{n}"), std::string::npos);
    EXPECT_TRUE(engine().prefs().hasKey("CurLvl"));
    EXPECT_EQ(engine().prefs().getInt("CurLvl", -1), 0);

    // A negative index (an edited preference file) would offer no instrument at all.
    driver.reset();
    resetGameState();
    boot();
    engine().prefs().setInt("CurLvl", -3);
    startLevel(-1);
    EXPECT_EQ(game()->currentLevel, 0);
    EXPECT_EQ(game()->TotalCountHeal, 4);
    EXPECT_EQ(engine().prefs().getInt("CurLvl", -1), 0);
}

TEST_F(ControlsTest, TheAdvertisementObjectWakesOnEveryThirdLevelFromSix) {
    for (auto [level, on] :
         {std::pair{0, false}, std::pair{3, false}, std::pair{5, false}, std::pair{7, false},
          std::pair{8, false}, std::pair{6, true}, std::pair{9, true}, std::pair{12, true}}) {
        startLevel(level);
        EXPECT_EQ(game()->ADS->activeSelf(), on) << level;
    }
}

TEST_F(ControlsTest, NextLevelButtonLeadsThroughTheLevelFinishedPopupToTheNextLevel) {
    startLevel(5);
    auto* next = find("NextBtn")->getComponent<MButton>();
    tapObject("NextBtn");
    EXPECT_EQ(engine().prefs().getInt("CurLvl"), 5) << "inert before completion";
    completeLevel();
    // Two quick clicks: the first switches the button off, so only one level is skipped ahead.
    tapObject("NextBtn");
    tapObject("NextBtn");
    EXPECT_EQ(engine().prefs().getInt("CurLvl"), 6);
    EXPECT_FALSE(next->enable());
    EXPECT_EQ(count<MFinishLvl>(), 0);
    seconds(1.f);
    ASSERT_EQ(count<MFinishLvl>(), 1);
    EXPECT_EQ(engine().timeScale(), 0.f);
    const std::set<std::string> pictures = {"img/newart/scene1", "img/newart/scene2", "img/newart/scene3",
                                            "img/newart/scene4"};
    auto* popup = engine().findObjectOfType<MFinishLvl>();
    EXPECT_TRUE(pictures.count(popup->BackLvl->getComponent<eng::SpriteRenderer>()->sprite().path));
    seconds(1.5f);
    EXPECT_EQ(count<MFinishLvl>(), 1) << "no second popup";
    EXPECT_EQ(engine().timeScale(), 0.f);
    tap(screenOf(popup->resumeBtn->transform().position()));
    frames(2);
    EXPECT_EQ(engine().sceneName(), "Game");
    EXPECT_EQ(game()->currentLevel, 6);
    EXPECT_EQ(engine().timeScale(), 1.f);
    EXPECT_EQ(count<MFinishLvl>(), 0);
}

// Its replay button plays the level just healed again; the game has stored the next one by then.
TEST_F(ControlsTest, ReplayInTheLevelFinishedPopupPlaysTheHealedLevelAgain) {
    startLevel(5);
    completeLevel();
    tapObject("NextBtn");
    EXPECT_EQ(engine().prefs().getInt("CurLvl"), 6);
    seconds(1.1f);
    ASSERT_EQ(count<MFinishLvl>(), 1);
    auto* popup = engine().findObjectOfType<MFinishLvl>();
    ASSERT_TRUE(popup && popup->replayBtn);
    frames(1);
    tap(screenOf(popup->replayBtn->transform().position()));
    frames(2);
    EXPECT_EQ(engine().sceneName(), "Game");
    ASSERT_TRUE(game());
    EXPECT_EQ(game()->currentLevel, 5);
    EXPECT_EQ(engine().prefs().getInt("CurLvl"), 5);
}

TEST_F(ControlsTest, BackKeyOpensAndClosesThePausePopup) {
    startLevel(2);
    driver->back();
    frames(1); // the popup sets itself up before its first frame
    ASSERT_EQ(count<MPause>(), 1);
    EXPECT_TRUE(MPopup::shown());
    EXPECT_EQ(engine().timeScale(), 0.f);
    frames(30);
    EXPECT_EQ(engine().timeScale(), 0.f) << "exactly 0 while shown";
    auto* badge = find("DayBadge")->getComponent<eng::RenderComponent>();
    EXPECT_FALSE(badge->enabled()) << "the day badge shows empty under the popup";
    driver->back(); // the popup closes; the paused game ignores this press
    frames(1);
    EXPECT_TRUE(badge->enabled());
    EXPECT_EQ(engine().sceneName(), "Game");
    EXPECT_EQ(count<MPause>(), 0);
    EXPECT_EQ(engine().timeScale(), 1.f);
    driver->back();
    frames(1);
    ASSERT_EQ(count<MPause>(), 1) << "a new press opens a new popup";
    tap(screenOf(engine().findObjectOfType<MPause>()->resumeBtn->transform().position()));
    frames(1);
    EXPECT_EQ(count<MPause>(), 0);
    EXPECT_EQ(engine().timeScale(), 1.f);
}

// A popup is up from the frame it is made: a second opener in that same frame (the pause button
// as the level-finished popup comes) finds it and opens nothing.
TEST_F(ControlsTest, APopupMadeThisFrameKeepsOutASecondOne) {
    startLevel(5);
    game()->showPause();
    game()->showFinishLvl();
    game()->showFinish("done");
    frames(1);
    EXPECT_EQ(count<MPopup>(), 1);
    EXPECT_EQ(count<MPause>(), 1);
}

TEST_F(ControlsTest, MenuButtonKeepsTheLevelAndLeaves) {
    startLevel(4);
    engine().prefs().setInt("CurLvl", 99);
    tapObject("PauseBtn");
    frames(1);
    EXPECT_EQ(engine().sceneName(), "Menu");
    EXPECT_EQ(engine().prefs().getInt("CurLvl"), 4);
}

TEST_F(ControlsTest, RestylingButtonsCycleAndRemember) {
    boot();
    engine().prefs().setInt("Hair", 3);
    engine().prefs().setInt("Hair2", 4);
    engine().prefs().setInt("Eyes2", 3);
    startLevel(17);
    EXPECT_EQ(spriteOf("GirlHairUp"), "img/art/hair_up3");
    EXPECT_EQ(spriteOf("Girl2Eyes"), "img/art2/eyes3");
    struct Case {
        const char* button;
        const char* key;
        const char* object;
        const char* firstPicture;
        std::size_t choices; // the pictures the scene gives the button
    };
    for (const Case c :
         {Case{"ChangeHairBtn", "Hair", "GirlHairUp", "img/art/hair_up0", game()->Hairs_up.size()},
          Case{"ChangeHairBtn2", "Hair2", "Girl2HairBack", "img/art2/hair_back0", game()->Hairs2_back.size()},
          Case{"ChangeEyesBtn2", "Eyes2", "Girl2Eyes", "img/art2/eyes0", game()->Eyes2Types.size()}}) {
        SCOPED_TRACE(c.button);
        ASSERT_GT(c.choices, 1u);
        tapObject(c.button);
        EXPECT_EQ(engine().prefs().getInt(c.key, -1), 0) << "past the last style comes the first";
        EXPECT_EQ(spriteOf(c.object), c.firstPicture);
        // From the first, every style in turn, each once, then the first again.
        std::set<std::string> seen{spriteOf(c.object)};
        for (std::size_t i = 1; i < c.choices; ++i) {
            tapObject(c.button);
            EXPECT_EQ(engine().prefs().getInt(c.key, -1), static_cast<int>(i));
            EXPECT_TRUE(seen.insert(spriteOf(c.object)).second)
                << "style " << i << " shows an earlier picture";
        }
        tapObject(c.button);
        EXPECT_EQ(engine().prefs().getInt(c.key, -1), 0)
            << "after " << c.choices << " styles the first again";
    }
    // Before the second character arrives her buttons are away.
    startLevel(3);
    EXPECT_EQ(find("ChangeHairBtn2"), nullptr);
    EXPECT_EQ(find("ChangeEyesBtn2"), nullptr);
    EXPECT_NE(find("ChangeHairBtn"), nullptr);
}

TEST_F(ControlsTest, MusicButtonSwitchesBetweenSilenceAndFullVolume) {
    startLevel(1);
    MMusic::setVolume(0.4f);
    tapObject("MusicBtn");
    EXPECT_EQ(MMusic::volume(), 0.f);
    EXPECT_EQ(MApplication::instance().profile.musicVolume(), 0.f);
    EXPECT_EQ(spriteOf("MusicBtn"), "img/art2/колонкавыкл");
    tapObject("MusicBtn");
    EXPECT_EQ(MMusic::volume(), 1.f);
    EXPECT_EQ(spriteOf("MusicBtn"), "img/art2/колонкавкл");
}

// Every control lies on the screen and no two overlap, in landscape, portrait and 4:3, before
// and after a rotation.
TEST_F(ControlsTest, ControlsStayOnScreenWithoutOverlapping) {
    auto check = [&](const std::string& label) {
        SCOPED_TRACE(label);
        const float W = static_cast<float>(engine().screenWidth()),
                    H = static_cast<float>(engine().screenHeight());
        std::vector<std::pair<std::string, eng::Rect>> rects;
        for (eng::GameObject* o : engine().allObjects()) {
            if (!o->compareTag("Btn") || !o->activeInHierarchy() || o->isDestroyed()) continue;
            if (!o->getComponent<MButton>()->enable()) continue; // the hidden next-level button
            const eng::Bounds b = o->getComponent<eng::SpriteRenderer>()->bounds();
            const eng::Vec2 lo = screenOf(b.min), hi = screenOf(b.max);
            const eng::Rect r{lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
            EXPECT_GE(r.x, -0.5f) << o->name();
            EXPECT_GE(r.y, -0.5f) << o->name();
            EXPECT_LE(r.xMax(), W + 0.5f) << o->name();
            EXPECT_LE(r.yMax(), H + 0.5f) << o->name();
            EXPECT_GE(r.width, 60.f * std::min(W, H) / 720.f) << o->name() << " is too small to hit";
            for (auto& [n, q] : rects)
                EXPECT_FALSE(r.x < q.xMax() && q.x < r.xMax() && r.y < q.yMax() && q.y < r.yMax())
                    << o->name() << " overlaps " << n;
            rects.push_back({o->name(), r});
        }
        // In landscape the zoom buttons are away.
        EXPECT_GE(rects.size(), W > H ? 10u : 12u);
        // No control covers an anchor: an injury under a button could not be reached.
        for (eng::GameObject* dot : game()->AllDots) {
            if (!dot->activeInHierarchy()) continue;
            const eng::Vec2 p = screenOf(dot->transform().position());
            EXPECT_TRUE(p.x > 0 && p.y > 0 && p.x < W && p.y < H) << dot->name() << " is off screen";
            for (auto& [n, q] : rects)
                EXPECT_FALSE(q.contains(p)) << n << " covers " << dot->name();
        }
    };
    for (auto [w, h] :
         {std::pair{1280, 720}, std::pair{1024, 768}, std::pair{720, 1280}, std::pair{2340, 1080}}) {
        driver.reset();
        resetGameState();
        startLevel(17, w, h); // both characters, and no advertisement over them
        tapObject("moveBtn"); // the tray open, all four buttons
        frames(2);
        check(std::to_string(w) + "x" + std::to_string(h));
        driver->resize(h, w);
        frames(3);
        check("rotated to " + std::to_string(h) + "x" + std::to_string(w));
    }
}

// A palm rests on the bottom of the screen: nothing that a tap triggers lies within 4 % of the
// bottom edge, nor off the screen, nor on a character, at any shape, with both characters and the
// tray out.
TEST_F(ControlsTest, NothingTappableNearTheBottomEdge) {
    struct Shape {
        int w, h;
    } const shapes[] = {{1024, 768}, {1280, 720}, {2340, 1080}, {2520, 1080}, {720, 1280}, {2400, 1080}};
    for (const Shape s : shapes) {
        SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
        driver.reset();
        resetGameState();
        startLevel(17, s.w, s.h);
        tapObject("moveBtn");
        frames(2);
        ASSERT_TRUE(game()->ShowBtns);
        int checked = 0;
        testsupport::layout::CharacterPixels characters;
        for (eng::BoxCollider2D* c : engine().findObjectsOfType<eng::BoxCollider2D>()) {
            eng::GameObject& o = c->gameObject();
            if (!c->enabled() || !o.activeInHierarchy() || !o.getComponent<MButton>()) continue;
            const eng::Vec3 p = o.transform().position(), sc = o.transform().lossyScale();
            const eng::Vec3 half{std::abs(c->size.x * sc.x) / 2, std::abs(c->size.y * sc.y) / 2, 0};
            const eng::Vec2 lo = screenOf(p - half), hi = screenOf(p + half);
            EXPECT_GE(lo.y, 0.04f * static_cast<float>(s.h) - 0.5f) << o.name() << " bottom at " << lo.y;
            EXPECT_GE(lo.x, -0.5f) << o.name();
            EXPECT_LE(hi.x, static_cast<float>(s.w) + 0.5f) << o.name();
            EXPECT_LE(hi.y, static_cast<float>(s.h) + 0.5f) << o.name();
            EXPECT_FALSE(characters.covers(p - half, p + half))
                << o.name() << " on " << characters.hit << " rect " << lo.x << "," << lo.y << " " << hi.x
                << "," << hi.y;
            ++checked;
        }
        EXPECT_GE(checked, s.w > s.h ? 10 : 12) << "the tray's four tools and the scene's buttons";
    }
}
