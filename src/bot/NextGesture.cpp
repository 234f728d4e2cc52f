// The bot's decisions: what a player would do next from what is on the screen, for play() and
// for the drivers that run the frames themselves alike.
#include "bot/PlayBot.h"

#include "ads/HouseAd.h"
#include "game/DamageScript.h"
#include "game/Game.h"
#include "game/Healing.h"
#include "platform/core/Camera.h"
#include "platform/core/Engine.h"
#include "platform/scene/Physics.h"
#include "scenes/Levels.h"
#include "scenes/MFinish.h"
#include "scenes/MFinishLvl.h"
#include "scenes/MPause.h"
#include "scenes/MPopup.h"
#include "scenes/ParentalGate.h"
#include "ui/MButton.h"

#include <algorithm>
#include <cmath>

namespace bot {

// Collects the injuries still open, in the order of AllDots and then of each anchor's children,
// with the instrument each needs now. gameGesture takes the first entry's instrument as the next
// one to use, so this order decides the order of the tools.
std::vector<Target> pendingTargets(const Game& game) {
    std::vector<Target> out;
    for (eng::GameObject* anchor : game.AllDots) {
        if (!anchor) continue;
        for (eng::Transform* child : anchor->transform().children()) {
            eng::GameObject& d = child->gameObject();
            if (d.isDestroyed() || !d.activeInHierarchy()) continue;
            auto* circle = d.getComponent<eng::CircleCollider2D>();
            if (!circle || !circle->enabled()) continue; // healed: its collider is off or gone
            int k = -1;
            if (auto* staged = d.getComponent<DamageScript>()) {
                // A stage past the end of Damages leaves k at -1, and the injury is left out.
                const size_t stage = static_cast<size_t>(staged->CurD);
                if (stage < staged->Damages.size()) k = healing::toolForStage(d.name(), staged->CurD);
            } else {
                k = healing::instrumentOfTag(d.tag());
            }
            if (k >= 0) out.push_back({&d, k});
        }
    }
    return out;
}

namespace {

using Aim = PlayBot::Aim;
using Gesture = PlayBot::Gesture;

/// Nothing to do yet, for that aim.
Gesture nothingYet(Aim aim) {
    Gesture g;
    g.aim = aim;
    return g;
}

/// A tap on `o` while it is shown; a wait (with the object kept, for the message) otherwise.
Gesture tapOn(Aim aim, eng::GameObject* o, std::string what) {
    // The kind stays a wait unless the object is active, so points is filled only for a tap and a
    // caller must look at kind before reading it.
    Gesture g = nothingYet(aim);
    g.object = o;
    g.what = std::move(what);
    if (o && o->activeInHierarchy()) {
        g.kind = Gesture::Tap;
        g.points = {touchPoint(*o)};
    }
    return g;
}

Gesture backKey(Aim aim, std::string what) {
    Gesture g = nothingYet(aim);
    g.kind = Gesture::Back;
    g.what = std::move(what);
    return g;
}

eng::GameObject* objectOf(MButton* b) {
    return b ? &b->gameObject() : nullptr;
}

/// The injuries in the order one finger visits them: each time the nearest to where it is.
std::vector<Target> nearestFirst(std::vector<Target> targets, eng::Vec2 finger) {
    // Greedy, not the shortest tour: from 0, injuries at 10, -4 and 30 on one line are visited as
    // -4, 10, 30. Squared distances are enough for the comparison.
    std::vector<Target> order;
    while (!targets.empty()) {
        auto best = std::min_element(targets.begin(), targets.end(), [&](const Target& a, const Target& b) {
            eng::Vec2 pa = touchPoint(*a.damage) - finger, pb = touchPoint(*b.damage) - finger;
            return pa.x * pa.x + pa.y * pa.y < pb.x * pb.x + pb.y * pb.y;
        });
        // Both reads of best must come before the erase, which invalidates it.
        finger = touchPoint(*best->damage);
        order.push_back(*best);
        targets.erase(best);
    }
    return order;
}

// Decides one step of a level from its present state, keeping no memory between calls: finish the
// level, else fetch the instrument, else heal with it. Fetching may take several calls, first the
// tray, then the button in it.
Gesture gameGesture(Game& game) {
    auto& e = eng::engine();
    // Checked before the counts, because a total of 0 means an empty level only once the game has
    // its camera.
    if (!game.cam) return nothingYet(Aim::GameStarting);
    if (game.TotalCountHeal == 0) return backKey(Aim::EmptyLevel, "replay the empty level");
    if (game.CurrentCountHeal >= game.TotalCountHeal) {
        Gesture g = tapOn(Aim::NextLevel, objectOf(game.NextBtn), "next level");
        // GesturePlayer counts a level when it gets a gesture named "next level" that is not a
        // wait, so a button that cannot be pressed yet must not come back as a tap.
        if (!game.NextBtn || !game.NextBtn->enable()) g.kind = Gesture::Wait;
        return g;
    }
    std::vector<Target> targets = pendingTargets(game);
    if (targets.empty()) return nothingYet(Aim::HealComing);
    const int k = targets.front().instrument;
    const size_t slot = static_cast<size_t>(k);
    eng::GameObject* tool = PlayBot::toolObject(k);
    if (!tool || slot >= game.btns.size() || !game.btns[slot]) {
        Gesture g = nothingYet(Aim::Instrument); // nothing to tap: play() says what is missing
        g.instrument = k;
        return g;
    }
    if (game.instrument != tool) {
        eng::GameObject* button = game.btns[slot];
        Gesture g = button->activeInHierarchy()
                        ? tapOn(Aim::Instrument, button, "tray button " + std::to_string(k))
                        : tapOn(Aim::Tray, e.find("moveBtn"), "tray");
        g.instrument = k;
        return g;
    }
    // One press from near the first injury through every one this instrument treats.
    const eng::Vec2 mouse{e.input().mousePosition().x, e.input().mousePosition().y};
    std::erase_if(targets, [k](const Target& t) { return t.instrument != k; });
    // Filled by position, so the values must follow the order of Gesture's fields. The targets are
    // moved from here on; g.targets holds them, sorted.
    Gesture g{Gesture::Slide, {}, "instrument " + std::to_string(k),      Aim::Heal,
              tool,           k,  nearestFirst(std::move(targets), mouse)};
    // The press itself must not land on a button, so it may start beside the ideal point; the
    // first leg of the slide then makes up the difference.
    eng::Vec2 finger = PlayBot::safePointNear(PlayBot::fingerFor(*tool, *g.targets.front().damage, mouse));
    g.points.push_back(finger);
    for (const Target& t : g.targets) {
        // The instrument keeps its offset from the finger, so every goal is measured from now.
        const eng::Vec2 goal = PlayBot::fingerFor(*tool, *t.damage, mouse);
        const eng::Vec2 d = goal - finger;
        // Legs are cut into moves of at most 24 pixels: 60 pixels give ceil(2.5) = 3 moves of 20.
        // The minimum of 1 avoids dividing by zero when the finger is already at the goal.
        const int steps = std::max(1, static_cast<int>(std::ceil(std::sqrt(d.x * d.x + d.y * d.y) / 24.f)));
        for (int i = 1; i <= steps; ++i)
            g.points.push_back(finger + d * (static_cast<float>(i) / static_cast<float>(steps)));
        finger = goal;
    }
    return g;
}

} // namespace

// Looks from the topmost layer down: gate, advertisement, popups, then the scene itself. The order
// matters, since a lower layer's button may be present while something above it takes the touches.
PlayBot::Gesture PlayBot::nextGesture(int firstLevel) {
    auto& e = eng::engine();
    if (ParentalGate::isOpen()) return backKey(Aim::Gate, "close the gate");
    if (auto* ad = e.findObjectOfType<HouseAd>()) {
        Gesture g = tapOn(Aim::Ad, objectOf(ad->closeBtn), "close the advertisement");
        if (!ad->closeShown()) g = nothingYet(Aim::Ad);
        return g;
    }
    if (popupComing()) return nothingYet(Aim::PopupComing);
    if (auto* p = e.findObjectOfType<MFinishLvl>())
        return tapOn(Aim::ResumeLevelEnd, objectOf(p->resumeBtn), "resume");
    if (auto* p = e.findObjectOfType<MPause>()) {
        // Matches gameGesture's back key on an empty level: resuming would only return to a level
        // with nothing to heal, so the pause popup's replay button is tapped instead.
        const Game* game = scene() == "Game" ? Game::instance() : nullptr;
        if (game && game->cam && game->TotalCountHeal == 0)
            return tapOn(Aim::Replay, objectOf(p->replayBtn), "replay");
        return tapOn(Aim::ResumePause, objectOf(p->resumeBtn), "resume");
    }
    if (auto* p = e.findObjectOfType<MFinish>())
        return tapOn(Aim::ResumeFinish, objectOf(p->resumeBtn), "resume");
    const std::string s = scene();
    if (s == "Menu") return tapOn(Aim::Play, e.find("PlayBtn"), "play");
    if (s == "Settings" || s == "Parents" || s == "Players" || s == "Stickers")
        return tapOn(Aim::Leave, e.find("BackBtn"), "back");
    if (s == "Rest") return nothingYet(Aim::Rest);
    if (s == "Levels") {
        auto* levels = e.findObjectOfType<Levels>();
        if (!levels || levels->btns.empty()) return nothingYet(Aim::PickLevel);
        // firstLevel counts from 0, while the message counts from 1. A level out of range or with
        // a disabled button falls through to the continue button.
        const size_t want = static_cast<size_t>(firstLevel);
        MButton* b = want < levels->btns.size() ? levels->btns[want]->getComponent<MButton>() : nullptr;
        if (b && b->enable())
            return tapOn(Aim::PickLevel, &b->gameObject(), "level " + std::to_string(firstLevel + 1));
        return tapOn(Aim::PickLevel, e.find("ResumeBtn"), "continue");
    }
    if (s != "Game") return nothingYet(Aim::Lost);
    Game* game = Game::instance();
    return game ? gameGesture(*game) : nothingYet(Aim::GameStarting);
}

// Object names count from 1: k = 0 is "elem11" and k = 2 is "elem13".
eng::GameObject* PlayBot::toolObject(int k) {
    return eng::engine().find("elem1" + std::to_string(k + 1));
}

// Finds the screen point where the finger must be for the tool's tip to lie on the injury. Both
// ends are taken at the collider's offset when there is one, otherwise at the object's position. A
// main camera must exist.
eng::Vec2 PlayBot::fingerFor(const eng::GameObject& tool, const eng::GameObject& damage,
                             eng::Vec2 fingerNow) {
    eng::Camera* cam = eng::Camera::main();
    const eng::Vec3 fingerWorld = cam->screenToWorldPoint({fingerNow.x, fingerNow.y, 0});
    eng::Vec3 tip = tool.transform().position();
    if (auto* c = tool.getComponent<eng::Collider2D>())
        tip = tool.transform().localToWorld({c->offset.x, c->offset.y, 0});
    eng::Vec3 goal = damage.transform().position();
    if (auto* c = damage.getComponent<eng::Collider2D>())
        goal = damage.transform().localToWorld({c->offset.x, c->offset.y, 0});
    // Takes the tip's present offset from the finger off the goal: finger at 2, tip at 3 and
    // injury at 7 give 7 - (3 - 2) = 6.
    const eng::Vec3 w{goal.x - (tip.x - fingerWorld.x), goal.y - (tip.y - fingerWorld.y), 0};
    return cam->worldToScreenPoint(w).xy();
}

// Only the topmost collider counts, so a button covered by something else does not rule the point
// out. A point with no collider is accepted, one off the screen is not.
bool PlayBot::safeToPress(eng::Vec2 p) {
    if (!onScreen(p)) return false;
    eng::Collider2D* top = eng::physics2d::topmostAtScreen(p);
    if (!top) return true;
    const eng::GameObject& o = top->gameObject();
    return !o.getComponent<MButton>() && !o.compareTag("Btn") && o.name() != "CamAdd" && o.name() != "CamRem";
}

// Searches rings 20 pixels apart, out to 400, and returns the first point accepted, which lies on
// the nearest ring that has one.
eng::Vec2 PlayBot::safePointNear(eng::Vec2 p) {
    if (safeToPress(p)) return p;
    for (float r = 20; r <= 400; r += 20)
        for (int a = 0; a < 16; ++a) {
            // 0.3927 radians is a sixteenth of a full turn, so the 16 points go once round the
            // ring.
            const float t = static_cast<float>(a) * 0.3927f;
            const eng::Vec2 q{p.x + r * std::cos(t), p.y + r * std::sin(t)};
            if (safeToPress(q)) return q;
        }
    // With no point accepted, p comes back unchanged, so the result may still fail safeToPress.
    return p;
}

} // namespace bot
