#pragma once
// A player made of injected touches. It looks at the scene the way a player looks at the screen
// (where the buttons and the injuries are, which instrument is in the hand) and acts only by
// touching the screen, pressing the back key and scrolling: from the menu it taps Play, in the
// level select a level button, in the game the tray switch and the instrument buttons, and it
// drags the held instrument over each injury; staged injuries are treated stage by stage in the
// order their names give. When a level is healed it taps the next-level button and then the
// resume button of the level-finished popup. Popups and the parental gate that get in the way
// are closed. Header-only, so that tests and the game's demo mode can both use it.
#include "ads/HouseAd.h"
#include "game/DamageScript.h"
#include "game/Game.h"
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
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace bot {

/// Instrument (0..3: wound, cut, hurt, sore) that heals a letter of a staged name, or -1.
inline int instrumentForLetter(char c) {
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

/// Instrument that heals a single damage by its tag, or -1.
inline int instrumentForTag(const std::string& tag) {
    if (tag == "Wound") return 0;
    if (tag == "Cut") return 1;
    if (tag == "Hurts") return 2;
    if (tag == "Sore") return 3;
    return -1;
}

/// One injury still to treat and the instrument its current stage needs.
struct Target {
    eng::GameObject* damage;
    int instrument;
};

/// The injuries of the game scene that still take a heal, in anchor order.
inline std::vector<Target> pendingTargets(const Game& game) {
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
                if (stage < staged->Damages.size() && stage < d.name().size())
                    k = instrumentForLetter(d.name()[stage]);
            } else {
                k = instrumentForTag(d.tag());
            }
            if (k >= 0) out.push_back({&d, k});
        }
    }
    return out;
}

class PlayBot {
  public:
    /// `frame` runs one frame and returns false when the run must stop (the window closed).
    explicit PlayBot(std::function<bool()> frame) : frame_(std::move(frame)) {}

    /// Plays `levels` levels in a row from wherever the game stands; the first is picked in the
    /// level select (level index `firstLevel`), the others follow through the next-level
    /// button. True when all were completed; otherwise failure() says where it stuck.
    bool play(int levels, int firstLevel = 0) {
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
            } else if (s == "Settings") {
                if (!tapNamed("BackBtn")) return false;
                waitScene("Menu");
            } else if (s == "Levels") {
                auto* levelsScene = eng::engine().findObjectOfType<Levels>();
                if (!levelsScene) return fail("the level select has no controller");
                waitFor([&] { return !levelsScene->btns.empty(); }, 30);
                const size_t want = static_cast<size_t>(firstLevel);
                MButton* b = want < levelsScene->btns.size()
                                 ? levelsScene->btns[want]->getComponent<MButton>()
                                 : nullptr;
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

    /// Level indices completed so far, in order.
    const std::vector<int>& completed() const { return completed_; }
    const std::string& failure() const { return failure_; }
    long framesRun() const { return frames_; }

    // ---- Touch primitives (finger 0 is the primary pointer) ----
    bool frame() {
        ++frames_;
        if (!frame_()) alive_ = false;
        return alive_;
    }
    void frames(int n) {
        for (int i = 0; i < n && alive_; ++i)
            frame();
    }
    bool waitFor(const std::function<bool()>& done, int maxFrames) {
        for (int i = 0; i < maxFrames && alive_; ++i) {
            if (done()) return true;
            frame();
        }
        return done();
    }
    bool waitScene(const std::string& name) {
        // The load takes effect at the end of a frame; its controllers start in the next one.
        const bool ok = waitFor([&] { return scene() == name; }, 240);
        frames(2);
        return ok;
    }
    void tap(eng::Vec2 screen) {
        eng::Input& in = eng::engine().input();
        in.touchDown(0, screen);
        frame();
        in.touchUp(0, screen);
        frame();
    }
    void back() {
        eng::engine().input().backKey();
        frame();
    }

    /// Screen point of an object's collider (its centre), else of the object itself.
    static eng::Vec2 screenOf(const eng::GameObject& o) {
        eng::Camera* cam = eng::Camera::main();
        if (!cam) return {};
        eng::Vec3 world = o.transform().position();
        if (auto* c = o.getComponent<eng::Collider2D>())
            world = o.transform().localToWorld({c->offset.x, c->offset.y, 0});
        return cam->worldToScreenPoint(world).xy();
    }
    static bool onScreen(eng::Vec2 p) {
        const auto& e = eng::engine();
        return p.x >= 1 && p.y >= 1 && p.x <= static_cast<float>(e.screenWidth()) - 1 &&
               p.y <= static_cast<float>(e.screenHeight()) - 1;
    }

    /// Taps a button where a player would: on its collider, if nothing covers it there.
    bool tapButton(MButton* b, const std::string& what) {
        if (!b || !b->isActiveAndEnabled()) return fail("no usable button: " + what);
        const eng::Vec2 p = screenOf(b->gameObject());
        if (!onScreen(p))
            return fail("button off the screen: " + what + " at (" + std::to_string(p.x) + ", " +
                        std::to_string(p.y) + ") on " + std::to_string(eng::engine().screenWidth()) + " x " +
                        std::to_string(eng::engine().screenHeight()));
        eng::Collider2D* top = eng::physics2d::topmostAtScreen(p);
        if (!top || &top->gameObject() != &b->gameObject())
            return fail("button covered: " + what + " at (" + std::to_string(p.x) + ", " +
                        std::to_string(p.y) + ")" +
                        (top ? " by \"" + top->gameObject().name() + "\"" : " (no collider there)"));
        tap(p);
        return true;
    }
    /// Taps a button and waits until `done`. When the tap does not take because the button moves
    /// between the press and the release (the view under it flips from frame to frame), that is
    /// logged and the button is tapped again with press and release in the same frame.
    bool tapUntil(MButton* b, const std::string& what, const std::function<bool()>& done) {
        const eng::ObjectId id = b ? b->gameObject().id() : 0;
        if (!tapButton(b, what)) return false;
        if (waitFor(done, 60)) return true;
        if (!eng::engine().findById(id))
            return fail(what + ": the button went, and what it does did not happen");
        const eng::Vec2 before = screenOf(b->gameObject());
        frame();
        if (!eng::engine().findById(id))
            return fail(what + ": the button went, and what it does did not happen");
        const eng::Vec2 after = screenOf(b->gameObject()), d = after - before;
        if (d.x * d.x + d.y * d.y < 4) return fail(what + ": a tap on it does nothing");
        report(what + ": the button moves between frames (by " +
               std::to_string(static_cast<int>(std::sqrt(d.x * d.x + d.y * d.y))) +
               " pixels), so a tap does not take");
        if (!onScreen(after) || eng::physics2d::topmostAtScreen(after) != b->collider2D())
            return fail(what + ": the moving button cannot be reached");
        eng::Input& in = eng::engine().input();
        in.touchDown(0, after);
        in.touchUp(0, after);
        frame();
        return waitFor(done, 60) || fail(what + ": not even a tap within one frame takes");
    }
    bool tapNamed(const std::string& name) {
        eng::GameObject* o = eng::engine().find(name);
        return tapButton(o ? o->getComponent<MButton>() : nullptr, "\"" + name + "\"");
    }

    /// Heals every injury of the running level, then taps the next-level button (unless this
    /// was the last level wanted) and waits for the level-finished popup.
    bool playGameLevel(bool last) {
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
        if (!healLevel(*game)) return false;
        completed_.push_back(level);
        eng::log::info("Bot: level " + std::to_string(level + 1) + " healed (" +
                       std::to_string(game->TotalCountHeal) + " points)");
        if (last) return true;
        MButton* next = game->NextBtn;
        if (!waitFor([&] { return overlayUp() || MPopup::shown() || (next && next->enable()); }, 150)) {
            // The next-level button was pressed before (it switches itself off) but the
            // level-finished popup never came: a player can only leave through the pause button.
            report(progress(*game,
                            "stranded: the level is done, the next-level button is off and no popup came"));
            return tapNamed("PauseBtn");
        }
        // Whatever came up meanwhile (the next-level button was already pressed, an
        // advertisement) is the main loop's to handle.
        if (overlayUp() || MPopup::shown()) return true;
        if (!tapButton(next, "next level")) return false;
        return waitFor([] { return overlayUp() || eng::engine().findObjectOfType<MFinishLvl>() != nullptr; },
                       180) ||
               fail("no level-finished popup after the next-level button");
    }

    /// Treats the injuries of the running level until the healed count reaches the total.
    bool healLevel(Game& game) {
        const long deadline = frames_ + 1200 + 240L * game.TotalCountHeal;
        int idle = 0;
        while (game.CurrentCountHeal < game.TotalCountHeal) {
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
                if (++idle > 120)
                    return fail(progress(game, "nothing left to treat but the level is not done"));
                frame();
                continue;
            }
            idle = 0;
            if (!makeVisible(game, targets)) return false;
            const int k = targets.front().instrument;
            if (!hold(game, k)) return false;
            if (game.instrument != toolObject(k)) continue; // an overlay came first
            std::vector<Target> same;
            for (const Target& t : targets)
                if (t.instrument == k) same.push_back(t);
            if (!sweep(game, k, same)) return false;
        }
        return true;
    }

    /// Something over the scene that the bot must deal with before anything else: the
    /// advertisement, the parental gate, or a popup that has not laid itself out yet.
    static bool overlayUp() {
        return eng::engine().findObjectOfType<HouseAd>() || ParentalGate::isOpen() ||
               (eng::engine().findObjectOfType<MPopup>() && !MPopup::shown());
    }
    bool dismissOverlay() {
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
            if (!onScreen(screenOf(ad->closeBtn->gameObject()))) {
                if (reportedAd_ != ad->gameObject().id())
                    report(
                        "the close button of the advertisement is off the screen (the view moved under it)");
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

    /// Drags the view with one finger until `o` is on the screen (a few strokes at most).
    bool dragIntoView(const eng::GameObject& o) {
        const auto& e = eng::engine();
        const eng::Vec2 centre{static_cast<float>(e.screenWidth()) / 2,
                               static_cast<float>(e.screenHeight()) / 2};
        for (int strokes = 0; strokes < 6 && !onScreen(screenOf(o)); ++strokes) {
            eng::Vec2 d = centre - screenOf(o);
            // One stroke stays within the screen: at most 80 % of its half size each way.
            d.x = std::clamp(d.x, -0.8f * centre.x, 0.8f * centre.x);
            d.y = std::clamp(d.y, -0.8f * centre.y, 0.8f * centre.y);
            stroke(centre - d * 0.5f, d);
        }
        return onScreen(screenOf(o));
    }
    /// One finger down at `from`, along `d` in 20 frames, and up.
    void stroke(eng::Vec2 from, eng::Vec2 d) {
        eng::Input& in = eng::engine().input();
        in.touchDown(0, from);
        frame();
        for (int i = 1; i <= 20; ++i) {
            in.touchMove(0, from + d * (static_cast<float>(i) / 20.f));
            frame();
        }
        in.touchUp(0, from + d);
        frames(3);
    }

    /// One touch gesture of a player, in screen pixels (y up), for a driver that runs frames on its
    /// own (the browser): a tap, a press that slides through `points`, the back key, or nothing yet.
    struct Gesture {
        enum Kind { Wait, Tap, Slide, Back } kind = Wait;
        std::vector<eng::Vec2> points;
        std::string what;
    };
    /// What the bot would do next from the state on the screen, without running any frame: the
    /// same choices as play() makes for the first level and the next-level button, one at a time.
    static Gesture nextGesture() {
        auto tapAt = [](const eng::GameObject* o, const std::string& what) {
            Gesture g;
            if (!o || !o->activeInHierarchy()) return g;
            g.kind = Gesture::Tap;
            g.points = {screenOf(*o)};
            g.what = what;
            return g;
        };
        auto& e = eng::engine();
        if (ParentalGate::isOpen()) return {Gesture::Back, {}, "close the gate"};
        if (auto* ad = e.findObjectOfType<HouseAd>())
            return ad->closeShown() ? tapAt(&ad->closeBtn->gameObject(), "close the advertisement")
                                    : Gesture{};
        if (e.findObjectOfType<MPopup>() && !MPopup::shown()) return {};
        if (auto* p = e.findObjectOfType<MFinishLvl>())
            return tapAt(p->resumeBtn ? &p->resumeBtn->gameObject() : nullptr, "resume");
        if (auto* p = e.findObjectOfType<MPause>())
            return tapAt(p->resumeBtn ? &p->resumeBtn->gameObject() : nullptr, "resume");
        if (auto* p = e.findObjectOfType<MFinish>())
            return tapAt(p->resumeBtn ? &p->resumeBtn->gameObject() : nullptr, "resume");
        const std::string s = scene();
        if (s == "Menu") return tapAt(e.find("PlayBtn"), "play");
        if (s == "Settings") return tapAt(e.find("BackBtn"), "back");
        if (s == "Levels") {
            auto* levels = e.findObjectOfType<Levels>();
            return levels && !levels->btns.empty() ? tapAt(levels->btns.front(), "level 1") : Gesture{};
        }
        Game* game = s == "Game" ? Game::instance() : nullptr;
        if (!game || !game->cam) return {};
        if (game->CurrentCountHeal >= game->TotalCountHeal)
            return game->NextBtn && game->NextBtn->enable()
                       ? tapAt(&game->NextBtn->gameObject(), "next level")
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
            const int steps =
                std::max(1, static_cast<int>(std::ceil(std::sqrt(d.x * d.x + d.y * d.y) / 24.f)));
            for (int i = 1; i <= steps; ++i)
                g.points.push_back(finger + d * (static_cast<float>(i) / static_cast<float>(steps)));
            finger = goal;
        }
        return g;
    }

  private:
    static std::string scene() { return eng::engine().sceneName(); }

    /// A fault of the game that the bot could get round: logged as an error, play goes on.
    void report(const std::string& what) { eng::log::error("Bot: " + what); }

    bool fail(const std::string& why) {
        if (failure_.empty()) failure_ = why;
        eng::log::error("Bot: " + why);
        return false;
    }
    static std::string progress(const Game& g, const std::string& what) {
        return what + " (level " + std::to_string(g.currentLevel + 1) + ", " +
               std::to_string(g.CurrentCountHeal) + " of " + std::to_string(g.TotalCountHeal) + " points)";
    }

    static eng::GameObject* toolObject(int k) { return eng::engine().find("elem1" + std::to_string(k + 1)); }

    /// Puts instrument k in the hand through its tray button (switching the tray on first).
    bool hold(Game& game, int k) {
        eng::GameObject* tool = toolObject(k);
        if (!tool) return fail("no instrument object elem1" + std::to_string(k + 1));
        if (game.instrument == tool) return true;
        if (static_cast<size_t>(k) >= game.btns.size() || !game.btns[static_cast<size_t>(k)])
            return fail("no tray button " + std::to_string(k));
        eng::GameObject* button = game.btns[static_cast<size_t>(k)];
        if (overlayUp()) return true; // the caller's loop deals with it first
        if (!button->activeInHierarchy()) {
            if (!tapNamed("moveBtn")) return false;
            if (!button->activeInHierarchy())
                return fail("the tray switch did not show tray button " + std::to_string(k));
        }
        if (!tapButton(button->getComponent<MButton>(), "tray button " + std::to_string(k))) return false;
        return game.instrument == tool || overlayUp() ||
               fail("tray button " + std::to_string(k) + " gave no instrument");
    }

    /// Zooms out (scroll) with empty hands, and drags the view once the zoom is at its widest,
    /// until every injury to treat is on the screen.
    bool makeVisible(Game& game, const std::vector<Target>& targets) {
        auto allVisible = [&] {
            for (const Target& t : targets)
                if (!onScreen(screenOf(*t.damage))) return false;
            return true;
        };
        for (int tries = 0; !allVisible() && !overlayUp(); ++tries) {
            if (tries > 120) return fail(progress(game, "injuries stay off the screen"));
            if (game.instrument) {
                // The camera does not zoom while an instrument is held: put it back first.
                for (size_t i = 0; i < game.btns.size(); ++i)
                    if (toolObject(static_cast<int>(i)) == game.instrument)
                        tapButton(game.btns[i]->getComponent<MButton>(), "tray button " + std::to_string(i));
                if (game.instrument) return fail("the held instrument cannot be put back");
            }
            const eng::Camera* cam = eng::Camera::main();
            const float before = cam ? cam->orthographicSize : 0;
            eng::engine().input().scroll(1.f);
            frame();
            // The widest view shows no more than the room: past it, the view is dragged along.
            if (cam && cam == eng::Camera::main() && cam->orthographicSize == before)
                for (const Target& t : targets)
                    if (!onScreen(screenOf(*t.damage))) {
                        dragIntoView(*t.damage);
                        break;
                    }
        }
        return true;
    }

    /// The screen point where the finger must be for the instrument's collider to sit on the
    /// injury's collider (the game keeps the instrument at a fixed offset from the finger).
    static eng::Vec2 fingerFor(const eng::GameObject& tool, const eng::GameObject& damage,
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

    /// A point near `p` where a press lands on no button (a press on one would act on it).
    static bool safeToPress(eng::Vec2 p) {
        if (!onScreen(p)) return false;
        eng::Collider2D* top = eng::physics2d::topmostAtScreen(p);
        if (!top) return true;
        const eng::GameObject& o = top->gameObject();
        return !o.getComponent<MButton>() && !o.compareTag("Btn") && o.name() != "CamAdd" &&
               o.name() != "CamRem";
    }
    static eng::Vec2 safePointNear(eng::Vec2 p) {
        if (safeToPress(p)) return p;
        for (float r = 20; r <= 400; r += 20)
            for (int a = 0; a < 16; ++a) {
                const float t = static_cast<float>(a) * 0.3927f;
                const eng::Vec2 q{p.x + r * std::cos(t), p.y + r * std::sin(t)};
                if (safeToPress(q)) return q;
            }
        return p;
    }

    /// One press: the finger goes down near the first injury and slides over each in turn.
    bool sweep(Game& game, int k, std::vector<Target> targets) {
        eng::GameObject* tool = toolObject(k);
        eng::Input& in = eng::engine().input();
        eng::Vec2 finger = eng::Vec2{in.mousePosition().x, in.mousePosition().y};
        // Nearest first, so that the finger's path stays short.
        std::vector<Target> order;
        while (!targets.empty()) {
            auto best =
                std::min_element(targets.begin(), targets.end(), [&](const Target& a, const Target& b) {
                    eng::Vec2 pa = screenOf(*a.damage) - finger, pb = screenOf(*b.damage) - finger;
                    return pa.x * pa.x + pa.y * pa.y < pb.x * pb.x + pb.y * pb.y;
                });
            finger = screenOf(*best->damage);
            order.push_back(*best);
            targets.erase(best);
        }
        finger = eng::Vec2{in.mousePosition().x, in.mousePosition().y};
        const eng::Vec2 start = safePointNear(fingerFor(*tool, *order.front().damage, finger));
        in.touchDown(0, start);
        frame();
        finger = start;
        for (const Target& t : order) {
            // The level completed, the hand was emptied, or something came over the scene.
            if (game.instrument != tool || overlayUp()) break;
            const eng::Vec2 goal = fingerFor(*tool, *t.damage, finger);
            const eng::Vec2 d = goal - finger;
            const float len = std::sqrt(d.x * d.x + d.y * d.y);
            const int steps = std::max(1, static_cast<int>(std::ceil(len / 24.f)));
            for (int i = 1; i <= steps && alive_; ++i) {
                const float f = static_cast<float>(i) / static_cast<float>(steps);
                in.touchMove(0, {finger.x + d.x * f, finger.y + d.y * f});
                frame();
            }
            finger = goal;
            frames(2);
        }
        in.touchUp(0, finger);
        frame();
        return alive_ || fail("the run was stopped");
    }

    std::function<bool()> frame_;
    std::vector<int> completed_;
    std::string failure_;
    long frames_ = 0;
    bool alive_ = true;
    bool replayWanted_ = false;
    eng::ObjectId reportedAd_ = 0;
    int adDrags_ = 0;
};

/// The play bot for a loop that someone else runs (the browser's animation callback): step() once
/// a frame performs the bot's next gesture a piece at a time, with no loop of its own, until
/// `levels` levels were completed (true) or nothing moved on for a long time (false, logged).
class GesturePlayer {
  public:
    explicit GesturePlayer(int levels) : levels_(levels) {}
    /// One frame's part of the current gesture; false once the run is over.
    bool step() {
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
                in.touchDown(0, p.front());
                return true;
            }
            in.touchUp(0, p.front());
            return finish(10);
        case PlayBot::Gesture::Slide:
            if (next_ == 0)
                in.touchDown(0, p.front());
            else if (next_ < p.size())
                in.touchMove(0, p[next_]);
            else {
                in.touchUp(0, p.back());
                return finish(3);
            }
            ++next_;
            return true;
        case PlayBot::Gesture::Wait:
            break;
        }
        return true;
    }
    int completed() const { return completed_; }

  private:
    bool finish(int waitFrames) {
        next_ = 0;
        wait_ = waitFrames;
        return true;
    }
    bool idle() {
        // An advertisement waits 3 s for its close button; a minute with nothing to do is stuck.
        if (++stalled_ > 3600) {
            eng::log::error("Autoplay stopped: nothing to do in scene \"" + eng::engine().sceneName() + "\"");
            over_ = true;
            return false;
        }
        return true;
    }

    int levels_;
    int completed_ = 0;
    PlayBot::Gesture gesture_;
    size_t next_ = 0;
    int wait_ = 0;
    int stalled_ = 0;
    bool over_ = false;
};

/// The demo: plays `levels` levels in the runtime's window in real time, from the scene that is
/// loaded. Returns the process exit status (0 when every level was completed).
inline int runAutoplay(eng::Runtime& runtime, int levels) {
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
