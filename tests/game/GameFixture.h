#pragma once
// A headless game on the real scene "Game": class-wide state reset, a fresh preference folder,
// the level chosen through "CurLvl", and helpers that act as the player does: taps, presses and
// drags at screen points, through the engine's pointer input.
#include "ads/HouseAd.h"
#include "audio/MMusic.h"
#include "audio/MSound.h"
#include "bot/Touch.h"
#include "core/MApplication.h"
#include "core/MAssets.h"
#include "data/Localization.h"
#include "game/ClassState.h"
#include "game/DamageScript.h"
#include "game/Game.h"
#include "game/Registration.h"
#include "input/MoveCam.h"
#include "platform/ads/AdService.h"
#include "platform/core/Camera.h"
#include "platform/core/Random.h"
#include "platform/scene/Driver.h"
#include "platform/scene/Overlay.h"
#include "platform/scene/Physics.h"
#include "platform/scene/Renderers.h"
#include "scenes/MPopup.h"
#include "ui/MButton.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

/// A full-screen advertisement over the game, as far as the game can tell: an overlay with nothing
/// on it, which takes the touches without pausing the game. Up while it lives and `show` says so.
struct AdCover {
    AdCover() {
        eng::GameObject* o = eng::engine().createObject("AdCover");
        o->addComponent<eng::Overlay>(HouseAd::kOverlayKind, HouseAd::kOverlayRank);
        id = o->id();
    }
    ~AdCover() {
        if (eng::GameObject* o = eng::engine().findById(id)) eng::engine().destroy(*o);
    }
    AdCover(const AdCover&) = delete;
    AdCover& operator=(const AdCover&) = delete;
    void show(bool on) {
        if (eng::GameObject* o = eng::engine().findById(id)) o->setActive(on);
    }
    eng::ObjectId id = 0;
};

class GameFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        eng::log::setEcho(false);
        resetGameState();
    }
    void TearDown() override {
        driver.reset();
        resetGameState();
        eng::log::setEcho(true);
    }
    static void resetGameState() { game::resetClassState(); }

    /// A fresh headless game of w x h pixels (no scene yet).
    void boot(int w = 1280, int h = 720) {
        driver = std::make_unique<eng::Driver>(w, h);
        registerGameComponents();
    }
    /// Boots (when needed) and loads the scene "Game" at level index `level` (none: key absent).
    void startLevel(int level, int w = 1280, int h = 720) {
        if (!driver) boot(w, h);
        if (level >= 0) driver->engine().prefs().setInt("CurLvl", level);
        ASSERT_TRUE(driver->load("Game"));
        ASSERT_NE(game(), nullptr);
    }

    eng::Engine& engine() { return driver->engine(); }
    Game* game() const { return Game::instance(); }
    MoveCam* moveCam() const { return game()->MCam; }
    eng::GameObject* find(const std::string& name) { return engine().find(name); }
    void frames(int n) { driver->frames(n); }
    void seconds(float s) { driver->frames(static_cast<int>(s * 60.f + 0.5f)); }

    /// Screen pixels of a world point through the main camera.
    eng::Vec2 screenOf(eng::Vec3 world) const { return bot::screenOf(world); }
    eng::Vec2 screenOf(const std::string& name) { return bot::screenOf(*find(name)); }

    /// Every damage placed on the anchors (copies of the damage templates), in anchor order.
    std::vector<eng::GameObject*> damages() const {
        std::vector<eng::GameObject*> out;
        for (eng::GameObject* dot : game()->AllDots)
            for (eng::Transform* c : dot->transform().children())
                if (!c->gameObject().isDestroyed()) out.push_back(&c->gameObject());
        return out;
    }

    /// The instrument object of tray button i (0..3).
    eng::GameObject* tool(int i) { return find("elem1" + std::to_string(i + 1)); }
    /// World offset of an instrument's working end from the pointer.
    eng::Vec3 tipOffset(int i) { return bot::tipOffset(*tool(i)); }
    /// The pointer's screen point that puts instrument i's working end on a world point.
    eng::Vec2 pointerFor(int i, eng::Vec3 world) { return bot::pointerFor(*tool(i), world); }

    /// The mouse pointer, a frame of the driver's at a time.
    bot::Finger finger() { return bot::Finger(*driver); }
    /// Finger 0 of the touch screen, a frame of the driver's at a time.
    bot::Finger touch() {
        return bot::Finger(bot::Finger::Kind::Touch, [this] {
            frames(1);
            return true;
        });
    }
    void tap(eng::Vec2 p) { finger().tap(p); }
    void tapObject(const std::string& name) { ASSERT_TRUE(finger().tapObject(name)) << name; }
    /// Opens the tray with its toggle when it is closed.
    void openTray() {
        if (!game()->ShowBtns) tapObject("moveBtn");
        frames(1);
    }
    /// Takes instrument i from the tray (a tap on its button; the instrument stays in hand).
    void takeTool(int i) {
        openTray();
        tap(screenOf(game()->btns[static_cast<size_t>(i)]->transform().position()));
    }
    /// Lands the finger below the world point, drags the held instrument's end onto it and lifts.
    void strokeOnto(int i, eng::Vec3 world, float from = 0.9f) {
        finger().drag(pointerFor(i, world + eng::Vec3{0, -from, 0}), pointerFor(i, world), 3);
    }

    /// Removes the level's damages and lets the frame end, for tests that place their own.
    void clearDamages() {
        game()->HideDamage();
        frames(1);
        game()->TotalCountHeal = 0;
        game()->CurrentCountHeal = 0;
    }
    /// A copy of damage template k on anchor `dot`, worth `points`.
    eng::GameObject* place(int k, int dot, int points) {
        eng::GameObject* d = engine().instantiate(*game()->TypeDamage[static_cast<size_t>(k)],
                                                  &game()->AllDots[static_cast<size_t>(dot)]->transform());
        game()->TotalCountHeal += points;
        frames(1);
        return d;
    }

    bool playing(const std::string& soundName) {
        auto* s = find(soundName)->getComponent<MSound>();
        return s && s->source() && s->source()->isPlaying();
    }
    void stopSound(const std::string& soundName) { find(soundName)->getComponent<MSound>()->stop(); }
    std::string spriteOf(const std::string& name) {
        for (eng::GameObject* o : engine().allObjects())
            if (o->name() == name && !o->isDestroyed())
                return o->getComponent<eng::SpriteRenderer>()->sprite().path;
        return "<none>";
    }

    std::unique_ptr<eng::Driver> driver;
};
