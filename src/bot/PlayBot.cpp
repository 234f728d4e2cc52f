#include "bot/PlayBot.h"

#include "ads/HouseAd.h"
#include "game/DamageScript.h"
#include "game/Game.h"
#include "game/Healing.h"
#include "platform/core/Camera.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/scene/Physics.h"
#include "platform/scene/Runtime.h"
#include "scenes/Levels.h"
#include "scenes/MFinish.h"
#include "scenes/MFinishLvl.h"
#include "scenes/MPause.h"
#include "scenes/MPopup.h"
#include "scenes/ParentalGate.h"
#include "ui/MButton.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

namespace bot {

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

bool PlayBot::play(int levels, int firstLevel) {
    int actions = 0;
    while (static_cast<int>(completed_.size()) < levels) {
        if (!alive_) return fail("the run was stopped");
        if (++actions > 200 + 40 * levels) return fail("no progress in scene \"" + scene() + "\"");
        if (eng::engine().quitRequested()) return fail("the game quit");
        // A scene loaded at the end of the last frame starts and lays itself out in the next:
        // look at the screen only after that.
        frame();

        if (overlayUp()) {
            if (!dismissOverlay()) return false;
            continue;
        }
        if (auto* p = eng::engine().findObjectOfType<MFinishLvl>()) {
            if (!tapUntil(p->resumeBtn, "resume of the level-finished popup",
                          [] { return !MPopup::shown(); }))
                return false;
            continue;
        }
        if (auto* p = eng::engine().findObjectOfType<MPause>()) {
            // Opened on purpose for a level without injuries: a replay draws the level anew.
            MButton* b = replayWanted_ ? p->replayBtn : p->resumeBtn;
            replayWanted_ = false;
            if (!tapUntil(b, "button of the pause popup", [] { return !MPopup::shown(); })) return false;
            continue;
        }
        if (auto* p = eng::engine().findObjectOfType<MFinish>()) {
            if (!tapUntil(p->resumeBtn, "resume of the finish popup", [] { return !MPopup::shown(); }))
                return false;
            waitScene("Levels");
            continue;
        }
        const std::string s = scene();
        if (s == "Menu") {
            if (!tapNamed("PlayBtn")) return false;
            waitScene("Levels");
        } else if (s == "Settings" || s == "Stickers") {
            if (!tapNamed("BackBtn")) return false;
            waitScene("Menu");
        } else if (s == "Parents" || s == "Players") {
            if (!tapNamed("BackBtn")) return false;
            waitScene(s == "Players" ? "Parents" : "Settings");
        } else if (s == "Rest") {
            // Not a fault: the play time ran out, and only a grown-up ends the rest.
            atRest_ = true;
            if (failure_.empty()) failure_ = "the rest screen is up: only a grown-up ends it";
            eng::log::info("Bot: " + failure_);
            return false;
        } else if (s == "Levels") {
            auto* levelsScene = eng::engine().findObjectOfType<Levels>();
            if (!levelsScene) return fail("the level select has no controller");
            waitFor([&] { return !levelsScene->btns.empty(); }, 30);
            const size_t want = static_cast<size_t>(firstLevel);
            MButton* b =
                want < levelsScene->btns.size() ? levelsScene->btns[want]->getComponent<MButton>() : nullptr;
            if (b && b->enable()) {
                if (!tapButton(b, "level button " + std::to_string(firstLevel + 1))) return false;
            } else if (!tapNamed("ResumeBtn")) {
                return false;
            }
            waitScene("Game");
        } else if (s == "Game") {
            if (!playGameLevel(static_cast<int>(completed_.size()) + 1 == levels)) return false;
        } else {
            return fail("unknown scene \"" + s + "\"");
        }
    }
    return true;
}

bool PlayBot::frame() {
    ++frames_;
    if (!frame_()) alive_ = false;
    return alive_;
}

void PlayBot::frames(int n) {
    for (int i = 0; i < n && alive_; ++i)
        frame();
}

bool PlayBot::waitFor(const std::function<bool()>& done, int maxFrames) {
    for (int i = 0; i < maxFrames && alive_; ++i) {
        if (done()) return true;
        frame();
    }
    return done();
}

bool PlayBot::waitScene(const std::string& name) {
    // The load takes effect at the end of a frame; its controllers start in the next one.
    const bool ok = waitFor([&] { return scene() == name; }, 240);
    frames(2);
    return ok;
}

void PlayBot::tap(eng::Vec2 screen) {
    touch().tap(screen);
}

void PlayBot::back() {
    eng::engine().input().backKey();
    frame();
}

bool PlayBot::tapButton(MButton* b, const std::string& what) {
    if (!b || !b->isActiveAndEnabled()) return fail("no usable button: " + what);
    const eng::Vec2 p = touchPoint(b->gameObject());
    if (!onScreen(p))
        return fail("button off the screen: " + what + " at (" + std::to_string(p.x) + ", " +
                    std::to_string(p.y) + ") on " + std::to_string(eng::engine().screenWidth()) + " x " +
                    std::to_string(eng::engine().screenHeight()));
    eng::Collider2D* top = eng::physics2d::topmostAtScreen(p);
    if (!top || &top->gameObject() != &b->gameObject())
        return fail("button covered: " + what + " at (" + std::to_string(p.x) + ", " + std::to_string(p.y) +
                    ")" + (top ? " by \"" + top->gameObject().name() + "\"" : " (no collider there)"));
    tap(p);
    return true;
}

bool PlayBot::tapUntil(MButton* b, const std::string& what, const std::function<bool()>& done) {
    const eng::ObjectId id = b ? b->gameObject().id() : 0;
    if (!tapButton(b, what)) return false;
    if (waitFor(done, 60)) return true;
    if (!eng::engine().findById(id)) return fail(what + ": the button went, and what it does did not happen");
    const eng::Vec2 before = touchPoint(b->gameObject());
    frame();
    if (!eng::engine().findById(id)) return fail(what + ": the button went, and what it does did not happen");
    const eng::Vec2 after = touchPoint(b->gameObject()), d = after - before;
    if (d.x * d.x + d.y * d.y < 4) return fail(what + ": a tap on it does nothing");
    report(what + ": the button moves between frames (by " +
           std::to_string(static_cast<int>(std::sqrt(d.x * d.x + d.y * d.y))) +
           " pixels), so a tap does not take");
    if (!onScreen(after) || eng::physics2d::topmostAtScreen(after) != b->collider2D())
        return fail(what + ": the moving button cannot be reached");
    touch().press(after);
    touch().release(after);
    frame();
    return waitFor(done, 60) || fail(what + ": not even a tap within one frame takes");
}

bool PlayBot::tapNamed(const std::string& name) {
    eng::GameObject* o = eng::engine().find(name);
    return tapButton(o ? o->getComponent<MButton>() : nullptr, "\"" + name + "\"");
}

bool PlayBot::playGameLevel(bool last) {
    Game* game = Game::instance();
    if (!game) return fail("the game scene has no controller");
    if (!waitFor([&] { return game->cam != nullptr; }, 30)) return fail("the game scene did not start");
    if (game->TotalCountHeal == 0) {
        // Nothing to heal: such a level can only be left. Pause and replay it.
        replayWanted_ = true;
        back();
        return waitFor([] { return MPopup::shown(); }, 30) || fail("the back key opened no pause popup");
    }
    const int level = game->currentLevel;
    playing_ = game->gameObject().id();
    if (!healLevel(*game)) return false;
    if (left()) return true;
    completed_.push_back(level);
    eng::log::info("Bot: level " + std::to_string(level + 1) + " healed (" +
                   std::to_string(game->TotalCountHeal) + " points)");
    if (last) return true;
    const eng::ObjectId nextId = game->NextBtn ? game->NextBtn->gameObject().id() : 0;
    auto nextButton = [nextId]() -> MButton* {
        eng::GameObject* o = eng::engine().findById(nextId);
        return o ? o->getComponent<MButton>() : nullptr;
    };
    if (!waitFor(
            [&] {
                if (left() || overlayUp() || MPopup::shown()) return true;
                MButton* b = nextButton();
                return b && b->enable();
            },
            150)) {
        // The next-level button was pressed before (it switches itself off) but the
        // level-finished popup never came: a player can only leave through the pause button.
        report(
            progress(*game, "stranded: the level is done, the next-level button is off and no popup came"));
        return tapNamed("PauseBtn");
    }
    // Whatever came up meanwhile (the next-level button was already pressed, an
    // advertisement, the rest screen) is the main loop's to handle.
    if (left() || overlayUp() || MPopup::shown()) return true;
    if (!tapButton(nextButton(), "next level")) return false;
    // The rest screen may take over first, when the play time ends meanwhile.
    return waitFor(
               [] {
                   return overlayUp() || eng::engine().findObjectOfType<MFinishLvl>() || scene() != "Game";
               },
               180) ||
           fail("no level-finished popup after the next-level button");
}

bool PlayBot::healLevel(Game& game) {
    const long deadline = frames_ + 1200 + 240L * game.TotalCountHeal;
    int idle = 0;
    while (!left() && game.CurrentCountHeal < game.TotalCountHeal) {
        if (!alive_) return fail("the run was stopped");
        if (frames_ > deadline) return fail(progress(game, "healing took too long"));
        if (overlayUp() || MPopup::shown()) {
            // Nothing of the bot's opens one while healing; close whatever came up.
            if (overlayUp()) {
                if (!dismissOverlay()) return false;
            } else if (auto* p = eng::engine().findObjectOfType<MPause>()) {
                if (!tapUntil(p->resumeBtn, "resume of the pause popup", [] { return !MPopup::shown(); }))
                    return false;
            } else {
                back();
            }
            continue;
        }
        std::vector<Target> targets = pendingTargets(game);
        if (targets.empty()) {
            // A heal may still be on its way (contacts come in the physics step).
            if (++idle > 120) return fail(progress(game, "nothing left to treat but the level is not done"));
            frame();
            continue;
        }
        idle = 0;
        if (!makeVisible(game, targets)) return false;
        if (left()) break;
        const int k = targets.front().instrument;
        if (!hold(game, k)) return false;
        if (left() || game.instrument != toolObject(k)) continue; // an overlay came first
        std::vector<Target> same;
        for (const Target& t : targets)
            if (t.instrument == k) same.push_back(t);
        if (!sweep(game, k, same)) return false;
    }
    return true;
}

bool PlayBot::overlayUp() {
    return eng::engine().findObjectOfType<HouseAd>() || ParentalGate::isOpen() || popupComing();
}

// A popup is up from the frame it is made; its buttons work from the next.
bool PlayBot::popupComing() {
    const MPopup* p = eng::engine().findObjectOfType<MPopup>();
    return p && !p->ready();
}

bool PlayBot::dismissOverlay() {
    // The gate can stand over the advertisement (its picture opens it): the gate goes first.
    if (ParentalGate::isOpen()) {
        back();
        return true;
    }
    if (auto* ad = eng::engine().findObjectOfType<HouseAd>()) {
        // Its close button comes after a few seconds; a child would wait for it too.
        if (!waitFor([ad] { return ad->closeShown(); }, static_cast<int>(ad->closeDelay * 60) + 120))
            return fail("the advertisement showed no close button");
        frames(10);
        if (!onScreen(touchPoint(ad->closeBtn->gameObject()))) {
            if (reportedAd_ != ad->gameObject().id())
                report("the close button of the advertisement is off the screen (the view moved under it)");
            reportedAd_ = ad->gameObject().id();
            if (++adDrags_ > 5) return fail("the advertisement cannot be closed");
            // The strokes may land on the picture and open the gate: look again after them.
            dragIntoView(ad->closeBtn->gameObject());
            return true;
        }
        adDrags_ = 0;
        const eng::ObjectId id = ad->gameObject().id();
        return tapUntil(ad->closeBtn, "close of the advertisement",
                        [id] { return !eng::engine().findById(id); });
    }
    // A popup just made lays itself out in its first frame: look at it after that.
    frame();
    return true;
}

bool PlayBot::dragIntoView(const eng::GameObject& o) {
    const auto& e = eng::engine();
    const eng::Vec2 centre{static_cast<float>(e.screenWidth()) / 2, static_cast<float>(e.screenHeight()) / 2};
    for (int strokes = 0; strokes < 6 && !onScreen(touchPoint(o)); ++strokes) {
        eng::Vec2 d = centre - touchPoint(o);
        // One stroke stays within the screen: at most 80 % of its half size each way.
        d.x = std::clamp(d.x, -0.8f * centre.x, 0.8f * centre.x);
        d.y = std::clamp(d.y, -0.8f * centre.y, 0.8f * centre.y);
        stroke(centre - d * 0.5f, d);
    }
    return onScreen(touchPoint(o));
}

void PlayBot::stroke(eng::Vec2 from, eng::Vec2 d) {
    touch().stroke(from, d, 20, 3);
}

PlayBot::Gesture PlayBot::nextGesture() {
    auto tapAt = [](const eng::GameObject* o, const std::string& what) {
        Gesture g;
        if (!o || !o->activeInHierarchy()) return g;
        g.kind = Gesture::Tap;
        g.points = {touchPoint(*o)};
        g.what = what;
        return g;
    };
    auto& e = eng::engine();
    if (ParentalGate::isOpen()) return {Gesture::Back, {}, "close the gate"};
    if (auto* ad = e.findObjectOfType<HouseAd>())
        return ad->closeShown() ? tapAt(&ad->closeBtn->gameObject(), "close the advertisement") : Gesture{};
    if (popupComing()) return {};
    if (auto* p = e.findObjectOfType<MFinishLvl>())
        return tapAt(p->resumeBtn ? &p->resumeBtn->gameObject() : nullptr, "resume");
    if (auto* p = e.findObjectOfType<MPause>())
        return tapAt(p->resumeBtn ? &p->resumeBtn->gameObject() : nullptr, "resume");
    if (auto* p = e.findObjectOfType<MFinish>())
        return tapAt(p->resumeBtn ? &p->resumeBtn->gameObject() : nullptr, "resume");
    const std::string s = scene();
    if (s == "Menu") return tapAt(e.find("PlayBtn"), "play");
    if (s == "Settings" || s == "Parents" || s == "Players" || s == "Stickers")
        return tapAt(e.find("BackBtn"), "back");
    if (s == "Levels") {
        auto* levels = e.findObjectOfType<Levels>();
        return levels && !levels->btns.empty() ? tapAt(levels->btns.front(), "level 1") : Gesture{};
    }
    Game* game = s == "Game" ? Game::instance() : nullptr;
    if (!game || !game->cam) return {};
    if (game->CurrentCountHeal >= game->TotalCountHeal)
        return game->NextBtn && game->NextBtn->enable() ? tapAt(&game->NextBtn->gameObject(), "next level")
                                                        : Gesture{};
    std::vector<Target> targets = pendingTargets(*game);
    if (targets.empty()) return {};
    const int k = targets.front().instrument;
    eng::GameObject* tool = toolObject(k);
    if (!tool || static_cast<size_t>(k) >= game->btns.size() || !game->btns[static_cast<size_t>(k)])
        return {};
    if (game->instrument != tool) {
        eng::GameObject* button = game->btns[static_cast<size_t>(k)];
        return button->activeInHierarchy() ? tapAt(button, "tray button " + std::to_string(k))
                                           : tapAt(e.find("moveBtn"), "tray");
    }
    // One press from near the first injury through every one this instrument treats.
    const eng::Vec2 mouse{e.input().mousePosition().x, e.input().mousePosition().y};
    Gesture g{Gesture::Slide, {}, "instrument " + std::to_string(k)};
    eng::Vec2 finger = safePointNear(fingerFor(*tool, *targets.front().damage, mouse));
    g.points.push_back(finger);
    for (const Target& t : targets) {
        if (t.instrument != k) continue;
        // The instrument keeps its offset from the finger, so every goal is measured from now.
        const eng::Vec2 goal = fingerFor(*tool, *t.damage, mouse);
        const eng::Vec2 d = goal - finger;
        const int steps = std::max(1, static_cast<int>(std::ceil(std::sqrt(d.x * d.x + d.y * d.y) / 24.f)));
        for (int i = 1; i <= steps; ++i)
            g.points.push_back(finger + d * (static_cast<float>(i) / static_cast<float>(steps)));
        finger = goal;
    }
    return g;
}

std::string PlayBot::scene() {
    return eng::engine().sceneName();
}

void PlayBot::report(const std::string& what) {
    eng::log::error("Bot: " + what);
}

bool PlayBot::fail(const std::string& why) {
    if (failure_.empty()) failure_ = why;
    eng::log::error("Bot: " + why);
    return false;
}

bool PlayBot::left() const {
    return playing_ != 0 && !eng::engine().findById(playing_);
}

std::string PlayBot::progress(const Game& g, const std::string& what) {
    return what + " (level " + std::to_string(g.currentLevel + 1) + ", " +
           std::to_string(g.CurrentCountHeal) + " of " + std::to_string(g.TotalCountHeal) + " points)";
}

eng::GameObject* PlayBot::toolObject(int k) {
    return eng::engine().find("elem1" + std::to_string(k + 1));
}

bool PlayBot::hold(Game& game, int k) {
    eng::GameObject* tool = toolObject(k);
    if (!tool) return fail("no instrument object elem1" + std::to_string(k + 1));
    if (game.instrument == tool) return true;
    if (static_cast<size_t>(k) >= game.btns.size() || !game.btns[static_cast<size_t>(k)])
        return fail("no tray button " + std::to_string(k));
    eng::GameObject* button = game.btns[static_cast<size_t>(k)];
    if (overlayUp()) return true; // the caller's loop deals with it first
    if (!button->activeInHierarchy()) {
        if (!tapNamed("moveBtn")) return false;
        if (left()) return true;
        if (!button->activeInHierarchy())
            return fail("the tray switch did not show tray button " + std::to_string(k));
    }
    if (!tapButton(button->getComponent<MButton>(), "tray button " + std::to_string(k))) return false;
    return left() || game.instrument == tool || overlayUp() ||
           fail("tray button " + std::to_string(k) + " gave no instrument");
}

bool PlayBot::makeVisible(Game& game, const std::vector<Target>& targets) {
    auto allVisible = [&] {
        for (const Target& t : targets)
            if (!onScreen(touchPoint(*t.damage))) return false;
        return true;
    };
    for (int tries = 0; !left() && !allVisible() && !overlayUp(); ++tries) {
        if (tries > 120) return fail(progress(game, "injuries stay off the screen"));
        if (game.instrument) {
            // The camera does not zoom while an instrument is held: put it back first.
            for (size_t i = 0; i < game.btns.size(); ++i)
                if (toolObject(static_cast<int>(i)) == game.instrument) {
                    tapButton(game.btns[i]->getComponent<MButton>(), "tray button " + std::to_string(i));
                    break;
                }
            if (left()) return true;
            if (game.instrument) return fail("the held instrument cannot be put back");
        }
        const eng::Camera* cam = eng::Camera::main();
        const float before = cam ? cam->orthographicSize : 0;
        eng::engine().input().scroll(1.f);
        frame();
        if (left()) return true;
        // The widest view shows no more than the room: past it, the view is dragged along.
        if (cam && cam == eng::Camera::main() && cam->orthographicSize == before)
            for (const Target& t : targets)
                if (!onScreen(touchPoint(*t.damage))) {
                    dragIntoView(*t.damage);
                    break;
                }
    }
    return true;
}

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
    const eng::Vec3 w{goal.x - (tip.x - fingerWorld.x), goal.y - (tip.y - fingerWorld.y), 0};
    return cam->worldToScreenPoint(w).xy();
}

bool PlayBot::safeToPress(eng::Vec2 p) {
    if (!onScreen(p)) return false;
    eng::Collider2D* top = eng::physics2d::topmostAtScreen(p);
    if (!top) return true;
    const eng::GameObject& o = top->gameObject();
    return !o.getComponent<MButton>() && !o.compareTag("Btn") && o.name() != "CamAdd" && o.name() != "CamRem";
}

eng::Vec2 PlayBot::safePointNear(eng::Vec2 p) {
    if (safeToPress(p)) return p;
    for (float r = 20; r <= 400; r += 20)
        for (int a = 0; a < 16; ++a) {
            const float t = static_cast<float>(a) * 0.3927f;
            const eng::Vec2 q{p.x + r * std::cos(t), p.y + r * std::sin(t)};
            if (safeToPress(q)) return q;
        }
    return p;
}

bool PlayBot::sweep(Game& game, int k, std::vector<Target> targets) {
    eng::GameObject* tool = toolObject(k);
    eng::Input& in = eng::engine().input();
    eng::Vec2 finger = eng::Vec2{in.mousePosition().x, in.mousePosition().y};
    // Nearest first, so that the finger's path stays short.
    std::vector<Target> order;
    while (!targets.empty()) {
        auto best = std::min_element(targets.begin(), targets.end(), [&](const Target& a, const Target& b) {
            eng::Vec2 pa = touchPoint(*a.damage) - finger, pb = touchPoint(*b.damage) - finger;
            return pa.x * pa.x + pa.y * pa.y < pb.x * pb.x + pb.y * pb.y;
        });
        finger = touchPoint(*best->damage);
        order.push_back(*best);
        targets.erase(best);
    }
    finger = eng::Vec2{in.mousePosition().x, in.mousePosition().y};
    const eng::Vec2 start = safePointNear(fingerFor(*tool, *order.front().damage, finger));
    const Finger hand = touch();
    hand.press(start);
    frame();
    finger = start;
    for (const Target& t : order) {
        // The level completed, the hand was emptied, something came over the scene, or the run
        // was stopped.
        if (!alive_ || left() || game.instrument != tool || overlayUp()) break;
        const eng::Vec2 goal = fingerFor(*tool, *t.damage, finger);
        const eng::Vec2 d = goal - finger;
        const float len = std::sqrt(d.x * d.x + d.y * d.y);
        const int steps = std::max(1, static_cast<int>(std::ceil(len / 24.f)));
        if (!hand.slide(finger, d, steps)) {
            // Stopped on the way: the finger lifts where it is, not at the goal, which would
            // carry the instrument across what lies between.
            finger = eng::Vec2{in.mousePosition().x, in.mousePosition().y};
            break;
        }
        finger = goal;
        frames(2);
    }
    hand.release(finger);
    frame();
    return alive_ || fail("the run was stopped");
}

bool GesturePlayer::step() {
    if (over_) return false;
    eng::Input& in = eng::engine().input();
    if (wait_ > 0) {
        --wait_;
        return true;
    }
    if (next_ == 0) {
        gesture_ = PlayBot::nextGesture();
        if (gesture_.kind == PlayBot::Gesture::Wait) return idle();
        if (gesture_.what == "next level" && ++completed_ >= levels_) {
            eng::log::info("Autoplay: " + std::to_string(levels_) + " levels played");
            over_ = true;
            return false;
        }
        stalled_ = 0;
    }
    const auto& p = gesture_.points;
    switch (gesture_.kind) {
    case PlayBot::Gesture::Back:
        in.backKey();
        return finish(10);
    case PlayBot::Gesture::Tap:
        if (next_++ == 0) {
            finger_.press(p.front());
            return true;
        }
        finger_.release(p.front());
        return finish(10);
    case PlayBot::Gesture::Slide:
        if (next_ == 0)
            finger_.press(p.front());
        else if (next_ < p.size())
            finger_.moveTo(p[next_]);
        else {
            finger_.release(p.back());
            return finish(3);
        }
        ++next_;
        return true;
    case PlayBot::Gesture::Wait:
        break;
    }
    return true;
}

bool GesturePlayer::finish(int waitFrames) {
    next_ = 0;
    wait_ = waitFrames;
    return true;
}

bool GesturePlayer::idle() {
    // An advertisement waits 3 s for its close button; a minute with nothing to do is stuck.
    if (++stalled_ > 3600) {
        eng::log::error("Autoplay stopped: nothing to do in scene \"" + eng::engine().sceneName() + "\"");
        over_ = true;
        return false;
    }
    return true;
}

int runAutoplay(eng::Runtime& runtime, int levels) {
    using clock = std::chrono::steady_clock;
    auto next = clock::now();
    const auto tick = std::chrono::microseconds(16667);
    eng::engine().setUrlHandler(
        [](const std::string& url) { eng::log::info("Autoplay: not opening " + url); });
    PlayBot player([&] {
        runtime.frame(1.f / 60.f);
        next += tick;
        std::this_thread::sleep_until(next);
        if (clock::now() > next + 10 * tick) next = clock::now(); // do not race to catch up after a stall
        return !eng::engine().quitRequested();
    });
    const bool ok = player.play(levels);
    if (ok)
        eng::log::info("Autoplay: " + std::to_string(levels) + " levels played");
    else
        eng::log::error("Autoplay stopped: " + player.failure());
    // Let the last heal be seen before the window closes.
    player.frames(ok ? 120 : 0);
    return ok ? 0 : 1;
}
} // namespace bot
