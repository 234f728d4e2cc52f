// The game's instrument tray and the instrument in hand, which follows the finger.
#include "game/Game.h"

#include "core/MApplication.h"
#include "game/Healing.h"
#include "game/Instruments.h"
#include "game/Responses.h"
#include "platform/core/Camera.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/scene/Overlay.h"
#include "platform/scene/Physics.h"
#include "platform/scene/Pointer.h"
#include "platform/scene/Tweens.h"
#include "scenes/SceneButtons.h"

#include <algorithm>

using eng::engine;
using eng::GameObject;
using eng::Vec3;

namespace {

constexpr Vec3 kAwayPosition{0, 15, 0};

} // namespace

void Game::trayToggle() {
    if (ShowBtns) {
        ShowBtns = false;
        Hideinstrument();
        initGame(false);
        for (int i = 0; i < static_cast<int>(btns.size()); ++i)
            showSlot(i, true);
    } else {
        ShowBtns = true;
        initGame(true);
    }
}

// ---------------------------------------------------------------- instruments

// The instruments tell the game of a heal through their link, not by looking for the game.
void Game::wireInstruments() {
    for (Instrument* i : engine().findObjectsOfType<Instrument>(true)) {
        i->link.sigh = [this] { StonSound(); };
        i->link.healed = [this] { addHealPoint(); };
        i->link.progress = [this] { return std::pair{CurrentCountHeal, TotalCountHeal}; };
        i->link.traySlot = [this](int kind) -> eng::Transform* {
            const auto slot = static_cast<size_t>(kind);
            return slot < btns.size() && btns[slot] ? &btns[slot]->transform() : nullptr;
        };
        i->link.laidThere = [this] { return countHurts; };
    }
}

void Game::placeWithoutStroke(GameObject& o) {
    for (eng::Collider2D* c : o.getComponents<eng::Collider2D>())
        c->jump();
}

void Game::Hideinstrument() {
    if (instrument) {
        instrument->transform().setPosition(kAwayPosition);
        // Put away is a jump off screen, not a stroke across the characters.
        placeWithoutStroke(*instrument);
    }
    instrument = nullptr;
}

void Game::showSlot(int i, bool on) {
    if (i < 0 || i >= static_cast<int>(btns.size()) || !btns[static_cast<size_t>(i)]) return;
    eng::Transform& b = btns[static_cast<size_t>(i)]->transform();
    if (b.childCount() > 0) b.child(0)->gameObject().setActive(on);
    // A taken instrument leaves a faint picture of itself in its slot, not an empty circle.
    if (b.childCount() > 1) b.child(1)->gameObject().setActive(!on);
}

void Game::ShowInstrumentBtn() {
    Hideinstrument();
    for (int i = 0; i < static_cast<int>(btns.size()); ++i)
        showSlot(i, true);
}

void Game::ShowHideBtn(int indexBtn, bool B) {
    if (indexBtn < 0 || indexBtn >= static_cast<int>(btns.size()) || !btns[static_cast<size_t>(indexBtn)])
        return;
    btns[static_cast<size_t>(indexBtn)]->setActive(B);
}

void Game::initGame(bool shown) {
    eng::log::info(std::string("shown ") + (shown ? "True" : "False"));
    // Instrument j is offered from level index j on.
    const int last = std::min(currentLevel, healing::kInstrumentCount - 1);
    for (int j = 0; j <= last; ++j)
        ShowHideBtn(j, shown);
}

void Game::selectInstrument(int i) {
    GameObject* tool = i >= 0 && i < healing::kInstrumentCount
                           ? engine().find(healing::kInstruments[static_cast<size_t>(i)].object)
                           : nullptr;
    if (i == 0) eng::log::info("instrument: " + (instrument ? instrument->name() : std::string("none")));
    for (int j = 0; j < static_cast<int>(btns.size()); ++j)
        if (j != i) showSlot(j, true);
    if (instrument && instrument == tool) {
        Hideinstrument();
        showSlot(i, true);
        return;
    }
    scenes::playSound("UpSnd");
    Hideinstrument();
    if (i == 2)
        if (GameObject* hint = engine().find("elem3")) eng::tween::cancel(*hint);
    showSlot(i, false);
    instrument = tool;
    justTaken_ = tool != nullptr;
    if (Responses* r = Responses::instance(); r && tool) r->toolTaken(*tool);
}

void Game::followPointer() {
    // While a popup holds the game, or an advertisement covers it (which does not pause it), the
    // finger works that: the instrument must not wander over the damages under it. The finger
    // has left the instrument by then, so the first move afterwards is a jump, not a stroke
    // across the characters.
    if (!instrument) return;
    if (MApplication::instance().pause() || eng::Overlay::anyUp()) {
        justTaken_ = true;
        return;
    }
    eng::Camera* c = eng::Camera::main();
    if (!c) return;
    const eng::Pointer finger = eng::pointer::primary();
    const Vec3 p = c->screenToWorldPoint(finger.screen);
    instrument->transform().setPosition({p.x - 0.5f, p.y + 0.5f, 0});
    // The instrument's first move to the finger, and a finger that lands somewhere new, are
    // jumps. Every other move is a stroke, which the physics sweeps: a fast swipe across a
    // small damage still touches it.
    if (justTaken_ || finger.down) placeWithoutStroke(*instrument);
    justTaken_ = false;
}
