// The play bot carrying out its decisions (nextGesture) with frames of its own: it taps and
// waits for what the tap does, reaches what is off the screen, and says where it got stuck.
#include "bot/PlayBot.h"

#include "ads/HouseAd.h"
#include "game/Game.h"
#include "platform/core/Camera.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/scene/Physics.h"
#include "scenes/Levels.h"
#include "scenes/MFinishLvl.h"
#include "scenes/MPopup.h"
#include "scenes/ParentalGate.h"
#include "ui/MButton.h"

#include <algorithm>
#include <cmath>

namespace bot {

namespace {

MButton* buttonOf(const PlayBot::Gesture& g) {
    return g.object ? g.object->getComponent<MButton>() : nullptr;
}

bool isOverlay(PlayBot::Aim aim) {
    return aim == PlayBot::Aim::Gate || aim == PlayBot::Aim::Ad || aim == PlayBot::Aim::PopupComing;
}

} // namespace

bool PlayBot::play(int levels, int firstLevel) {
    int actions = 0;
    while (static_cast<int>(completed_.size()) < levels) {
        if (!alive_) return fail("the run was stopped");
        if (++actions > 200 + 40 * levels) return fail("no progress in scene \"" + scene() + "\"");
        if (eng::engine().quitRequested()) return fail("the game quit");
        // A scene loaded at the end of the last frame starts and lays itself out in the next:
        // look at the screen only after that.
        frame();
        const Gesture g = nextGesture(firstLevel);
        switch (g.aim) {
        case Aim::GameStarting:
        case Aim::EmptyLevel:
        case Aim::NextLevel:
        case Aim::HealComing:
        case Aim::Tray:
        case Aim::Instrument:
        case Aim::Heal:
            if (!playGameLevel(static_cast<int>(completed_.size()) + 1 == levels)) return false;
            break;
        default:
            if (!act(g, firstLevel)) return false;
        }
    }
    return true;
}

bool PlayBot::act(const Gesture& g, int firstLevel) {
    auto closes = [] { return !MPopup::shown(); };
    switch (g.aim) {
    case Aim::Gate:
    case Aim::Ad:
    case Aim::PopupComing:
        return dismissOverlay(g.aim);
    case Aim::ResumeLevelEnd:
        return tapUntil(buttonOf(g), "resume of the level-finished popup", closes);
    case Aim::ResumePause:
    case Aim::Replay:
        return tapUntil(buttonOf(g), "button of the pause popup", closes);
    case Aim::ResumeFinish:
        if (!tapUntil(buttonOf(g), "resume of the finish popup", closes)) return false;
        waitScene("Levels");
        return true;
    case Aim::Play:
        if (!tapButton(buttonOf(g), "\"PlayBtn\"")) return false;
        waitScene("Levels");
        return true;
    case Aim::Leave: {
        const std::string s = scene();
        if (!tapButton(buttonOf(g), "\"BackBtn\"")) return false;
        waitScene(s == "Players" ? "Parents" : s == "Parents" ? "Settings" : "Menu");
        return true;
    }
    case Aim::Rest:
        // Not a fault: the play time ran out, and only a grown-up ends the rest.
        atRest_ = true;
        if (failure_.empty()) failure_ = "the rest screen is up: only a grown-up ends it";
        eng::log::info("Bot: " + failure_);
        return false;
    case Aim::PickLevel: {
        auto* levelsScene = eng::engine().findObjectOfType<Levels>();
        if (!levelsScene) return fail("the level select has no controller");
        Gesture pick = g;
        if (!pick.object && waitFor([&] { return !levelsScene->btns.empty(); }, 30))
            pick = nextGesture(firstLevel);
        if (!tapButton(buttonOf(pick), pick.what)) return false;
        waitScene("Game");
        return true;
    }
    default:
        return fail("unknown scene \"" + scene() + "\"");
    }
}

// Advances the game by one callback and counts it; healLevel() measures its deadline in this
// count. Once the callback has returned false, alive_ stays false and the waiting loops stop.
bool PlayBot::frame() {
    ++frames_;
    if (!frame_()) alive_ = false;
    return alive_;
}

void PlayBot::frames(int n) {
    for (int i = 0; i < n && alive_; ++i)
        frame();
}

// Tests the condition before each frame and once more after the last, so a limit of 30 allows up
// to 31 tests. If the condition already holds, no frame passes. In a stopped run the single final
// test gives the answer.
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

// Taps only where a player's touch would reach the button: it must be active, its touch point on
// the screen, and the topmost collider there its own. True means that the tap was sent, not that
// it had an effect; tapUntil() checks for that.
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

// Taps and waits up to 60 frames for the effect. If none comes, it tells a dead button from a
// moving one by comparing its place in two successive frames, and gives a moving one a second tap.
bool PlayBot::tapUntil(MButton* b, const std::string& what, const std::function<bool()>& done) {
    // Taken before the tap, because a working button often goes away with its popup. The pointer
    // is used again only after this id has been found.
    const eng::ObjectId id = b ? b->gameObject().id() : 0;
    if (!tapButton(b, what)) return false;
    if (waitFor(done, 60)) return true;
    if (!eng::engine().findById(id)) return fail(what + ": the button went, and what it does did not happen");
    const eng::Vec2 before = touchPoint(b->gameObject());
    frame();
    if (!eng::engine().findById(id)) return fail(what + ": the button went, and what it does did not happen");
    const eng::Vec2 after = touchPoint(b->gameObject()), d = after - before;
    // The comparison is of squares, so the limit is 2 pixels: a shift of (1, 1) gives 2 and counts
    // as standing still, (2, 1) gives 5 and counts as moving.
    if (d.x * d.x + d.y * d.y < 4) return fail(what + ": a tap on it does nothing");
    report(what + ": the button moves between frames (by " +
           std::to_string(static_cast<int>(std::sqrt(d.x * d.x + d.y * d.y))) +
           " pixels), so a tap does not take");
    if (!onScreen(after) || eng::physics2d::topmostAtScreen(after) != b->collider2D())
        return fail(what + ": the moving button cannot be reached");
    // Press and release come with no frame between them, so the button has no time to move from
    // under the finger.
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
    if (nextGesture().aim == Aim::EmptyLevel) {
        // Nothing to heal: such a level can only be left. Pause, and the pause popup replays it.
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
    auto nextButton = [] {
        const Gesture g = nextGesture();
        return g.aim == Aim::NextLevel && g.kind == Gesture::Tap ? buttonOf(g) : nullptr;
    };
    if (!waitFor([&] { return left() || overlayUp() || MPopup::shown() || nextButton(); }, 150)) {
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
        const Gesture g = nextGesture();
        if (isOverlay(g.aim)) {
            if (!dismissOverlay(g.aim)) return false;
            continue;
        }
        if (MPopup::shown()) {
            // Nothing of the bot's opens one while healing; close whatever came up.
            if (g.aim == Aim::ResumePause) {
                if (!tapUntil(buttonOf(g), "resume of the pause popup", [] { return !MPopup::shown(); }))
                    return false;
            } else {
                back();
            }
            continue;
        }
        if (g.aim != Aim::Tray && g.aim != Aim::Instrument && g.aim != Aim::Heal) {
            // A heal may still be on its way (contacts come in the physics step).
            if (++idle > 120) return fail(progress(game, "nothing left to treat but the level is not done"));
            frame();
            continue;
        }
        idle = 0;
        // Every injury in view first; when that took frames, the decision is taken again.
        const long before = frames_;
        if (!makeVisible(game, pendingTargets(game))) return false;
        if (left()) break;
        if (frames_ != before) continue;
        if (!treat(game, g)) return false;
    }
    return true;
}

bool PlayBot::treat(Game& game, const Gesture& g) {
    const int k = g.instrument;
    const std::string slot = "tray button " + std::to_string(k);
    eng::GameObject* tool = toolObject(k);
    if (!tool) return fail("no instrument object elem1" + std::to_string(k + 1));
    if (g.aim == Aim::Heal) return sweep(game, k, g.targets);
    if (!g.object) return fail(g.aim == Aim::Tray ? "no usable button: \"moveBtn\"" : "no " + slot);
    if (g.aim == Aim::Tray) {
        if (!tapButton(buttonOf(g), "\"moveBtn\"")) return false;
        return left() || game.btns[static_cast<size_t>(k)]->activeInHierarchy() ||
               fail("the tray switch did not show " + slot);
    }
    if (!tapButton(buttonOf(g), slot)) return false;
    return left() || game.instrument == tool || overlayUp() || fail(slot + " gave no instrument");
}

// A popup counts here only until it is ready. After that the callers recognise it by its type and
// press its own buttons.
bool PlayBot::overlayUp() {
    return eng::engine().findObjectOfType<HouseAd>() || ParentalGate::isOpen() || popupComing();
}

// A popup is up from the frame it is made; its buttons work from the next.
bool PlayBot::popupComing() {
    const MPopup* p = eng::engine().findObjectOfType<MPopup>();
    return p && !p->ready();
}

bool PlayBot::dismissOverlay(Aim aim) {
    // The gate can stand over the advertisement (its picture opens it): nextGesture has it first.
    if (aim == Aim::Gate) {
        back();
        return true;
    }
    if (auto* ad = aim == Aim::Ad ? eng::engine().findObjectOfType<HouseAd>() : nullptr) {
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

// Drags the view until the object's touch point is on the screen, giving up after six strokes. The
// point is measured again before each stroke, so a view that moves less than the finger still gets
// there in several.
bool PlayBot::dragIntoView(const eng::GameObject& o) {
    const auto& e = eng::engine();
    const eng::Vec2 centre{static_cast<float>(e.screenWidth()) / 2, static_cast<float>(e.screenHeight()) / 2};
    for (int strokes = 0; strokes < 6 && !onScreen(touchPoint(o)); ++strokes) {
        eng::Vec2 d = centre - touchPoint(o);
        // One stroke stays within the screen: at most 80 % of its half size each way.
        d.x = std::clamp(d.x, -0.8f * centre.x, 0.8f * centre.x);
        d.y = std::clamp(d.y, -0.8f * centre.y, 0.8f * centre.y);
        // Starting half the distance back centres the stroke on the screen. On 800 x 600, an
        // object at (1000, 300) asks for -600 across, cut to -320, so the finger goes from x = 560
        // to x = 240.
        stroke(centre - d * 0.5f, d);
    }
    return onScreen(touchPoint(o));
}

void PlayBot::stroke(eng::Vec2 from, eng::Vec2 d) {
    touch().stroke(from, d, 20, 3);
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

// The level counts as left when its controller object no longer exists. Before the first level
// playing_ is 0 and the answer is false.
bool PlayBot::left() const {
    return playing_ != 0 && !eng::engine().findById(playing_);
}

std::string PlayBot::progress(const Game& g, const std::string& what) {
    return what + " (level " + std::to_string(g.currentLevel + 1) + ", " +
           std::to_string(g.CurrentCountHeal) + " of " + std::to_string(g.TotalCountHeal) + " points)";
}

// Widens the view step by step until all the injuries passed in are on the screen. It also returns
// true when the level was left or an overlay came up, so the caller has to look again.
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
                    // Tapping the tray button of the held instrument puts it back; the test of
                    // game.instrument below confirms that it worked.
                    tapButton(game.btns[i]->getComponent<MButton>(), "tray button " + std::to_string(i));
                    break;
                }
            if (left()) return true;
            if (game.instrument) return fail("the held instrument cannot be put back");
        }
        const eng::Camera* cam = eng::Camera::main();
        // An unchanged size after the scroll shows that the view is at its widest. The camera
        // pointer is compared with the current main camera before it is read again, since the
        // frame may have replaced the scene.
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

bool PlayBot::sweep(Game& game, int k, const std::vector<Target>& order) {
    eng::GameObject* tool = toolObject(k);
    eng::Input& in = eng::engine().input();
    eng::Vec2 finger = eng::Vec2{in.mousePosition().x, in.mousePosition().y};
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

} // namespace bot
