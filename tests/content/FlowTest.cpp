// The whole game from the title screen, through taps and drags only, as a child plays it: menu,
// settings and back, the level select, level 1 healed to the end, the next level through the
// level-finished popup, home to the menu, and the level select showing what was earned.
#include "game/DamageScript.h"
#include "game/Game.h"
#include "game/Registration.h"
#include "platform/core/Camera.h"
#include "platform/core/Engine.h"
#include "platform/core/Random.h"
#include "platform/scene/Driver.h"
#include "platform/scene/Physics.h"
#include "platform/scene/Renderers.h"
#include "scenes/Levels.h"
#include "scenes/MFinishLvl.h"
#include "scenes/MPopup.h"
#include "support/GameState.h"
#include "ui/MLevelButton.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Instrument (0-based) by a single damage's tag, and by a letter of a staged damage's name.
int toolForTag(const std::string& tag) {
    const char* tags[] = {"Wound", "Cut", "Hurts", "Sore"};
    for (int i = 0; i < 4; ++i)
        if (tag == tags[i]) return i;
    return -1;
}
int toolForLetter(char c) {
    switch (c) {
    case 'w':
        return 0;
    case 'c':
        return 1;
    case 'h':
        return 2;
    case 's':
        return 3;
    default:
        return -1;
    }
}

class FlowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        eng::log::setEcho(false);
        testsupport::resetGameState();
        driver = std::make_unique<eng::Driver>(1280, 720);
        registerGameComponents();
    }
    void TearDown() override {
        driver.reset();
        testsupport::resetGameState();
        eng::log::setEcho(true);
    }

    eng::Engine& engine() { return driver->engine(); }
    const std::string& scene() { return engine().sceneName(); }
    eng::Vec2 screenOf(eng::Vec3 world) { return eng::Camera::main()->worldToScreenPoint(world).xy(); }
    void tapAt(eng::Vec3 world) {
        driver->tap(screenOf(world));
        driver->frames(1);
    }
    void tapObject(const std::string& name) {
        eng::GameObject* o = engine().find(name);
        ASSERT_TRUE(o) << name;
        tapAt(o->transform().position());
    }

    /// The instrument a placed damage needs now, or -1 once it is healed.
    static int needs(eng::GameObject& d) {
        if (auto* ds = d.getComponent<DamageScript>()) {
            if (ds->CurD >= static_cast<int>(ds->Damages.size())) return -1;
            return toolForLetter(d.name()[static_cast<size_t>(ds->CurD)]);
        }
        auto* cc = d.getComponent<eng::CircleCollider2D>();
        return cc && cc->enabled() ? toolForTag(d.tag()) : -1;
    }
    std::vector<eng::GameObject*> damages() {
        std::vector<eng::GameObject*> out;
        for (eng::GameObject* dot : Game::instance()->AllDots)
            for (eng::Transform* c : dot->transform().children())
                if (!c->gameObject().isDestroyed()) out.push_back(&c->gameObject());
        return out;
    }
    /// The pointer's screen point that puts the held instrument's working end on `world`: the
    /// instrument hangs half a unit left of and above the finger.
    eng::Vec2 pointerFor(int tool, eng::Vec3 world) {
        const auto* cc =
            engine().find("elem1" + std::to_string(tool + 1))->getComponent<eng::CircleCollider2D>();
        return screenOf(world - eng::Vec3{-0.5f + cc->offset.x, 0.5f + cc->offset.y, 0});
    }
    /// A finger lands a little below the injury and slides the instrument up onto it.
    void strokeOnto(int tool, eng::Vec3 world) {
        const eng::Vec2 from = pointerFor(tool, world + eng::Vec3{0, -0.9f, 0}), to = pointerFor(tool, world);
        driver->drag(from, to, 4);
    }
    /// Opens the bag, and for each instrument in turn picks it and strokes every injury that
    /// needs it, until the level is done.
    void healLevel() {
        Game* game = Game::instance();
        tapObject("moveBtn");
        ASSERT_TRUE(game->ShowBtns);
        int held = -1;
        for (int round = 0; round < 4 && !game->LevelFinished; ++round)
            for (int tool = 0; tool < 4 && !game->LevelFinished; ++tool)
                for (eng::GameObject* d : damages()) {
                    if (game->LevelFinished || needs(*d) != tool) continue;
                    if (held != tool) {
                        tapAt(game->btns[static_cast<size_t>(tool)]->transform().position());
                        held = tool;
                    }
                    strokeOnto(tool, d->transform().position());
                }
    }
    static int shownStars(MLevelButton& b) {
        int n = 0;
        for (MStar* s : b.stars)
            if (s && s->fullstar && s->fullstar->activeInHierarchy() &&
                s->fullstar->getComponent<eng::RenderComponent>()->enabled())
                ++n;
        return n;
    }

    std::unique_ptr<eng::Driver> driver;
};

TEST_F(FlowTest, FromTheMenuThroughTwoLevelsAndBackToTheLevelSelect) {
    eng::random::seed(7);
    ASSERT_TRUE(driver->load("Menu"));

    tapObject("SettingsBtn");
    ASSERT_EQ(scene(), "Settings");
    tapObject("BackBtn");
    ASSERT_EQ(scene(), "Menu");

    tapObject("PlayBtn");
    ASSERT_EQ(scene(), "Levels");
    driver->frames(1);
    Levels* levels = engine().findObjectOfType<Levels>();
    ASSERT_TRUE(levels && levels->btns.size() >= 3);
    tapAt(levels->btns[0]->transform().position());
    ASSERT_EQ(scene(), "Game");
    driver->frames(1);

    Game* game = Game::instance();
    ASSERT_TRUE(game);
    EXPECT_EQ(game->currentLevel, 0);
    ASSERT_GT(game->TotalCountHeal, 0);
    healLevel();
    ASSERT_TRUE(game->LevelFinished) << game->CurrentCountHeal << " of " << game->TotalCountHeal;

    // The camera zooms out to show everyone; the next-level button waits at its place.
    ASSERT_TRUE(driver->until([&] { return game->NextBtn->enable() && game->NextBtn->alpha() == 1.f; }, 120));
    driver->frames(150);
    tapObject("NextBtn");
    ASSERT_TRUE(driver->until([&] { return engine().findObjectOfType<MFinishLvl>() != nullptr; }, 120));
    driver->frames(1);
    tapAt(engine().findObjectOfType<MFinishLvl>()->resumeBtn->transform().position());
    ASSERT_EQ(scene(), "Game");
    driver->frames(1);
    game = Game::instance();
    ASSERT_TRUE(game);
    EXPECT_EQ(game->currentLevel, 1);
    EXPECT_EQ(engine().timeScale(), 1.f);
    for (eng::GameObject* d : damages())
        EXPECT_EQ(d->tag(), "Cut"); // level 2 brings cuts

    tapObject("PauseBtn");
    ASSERT_EQ(scene(), "Menu");
    tapObject("PlayBtn");
    ASSERT_EQ(scene(), "Levels");
    driver->frames(1);
    levels = engine().findObjectOfType<Levels>();
    ASSERT_TRUE(levels);
    auto button = [&](int i) {
        return levels->btns.at(static_cast<size_t>(i))->getComponent<MLevelButton>();
    };
    EXPECT_TRUE(button(0)->enable());
    EXPECT_EQ(shownStars(*button(0)), 3);
    EXPECT_TRUE(button(1)->enable());
    EXPECT_EQ(shownStars(*button(1)), 0);
    EXPECT_FALSE(button(2)->enable());

    // The stored level goes on where the player stopped: level 2.
    driver->press(driver->screenOf(*engine().find("ResumeBtn")));
    driver->frames(2);
    ASSERT_EQ(scene(), "Game");
    EXPECT_EQ(Game::instance()->currentLevel, 1);
}

} // namespace
