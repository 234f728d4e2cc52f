/*
 * Plays one state of a plan in a fresh runtime and takes its picture or strip of pictures. What
 * the game is to find at its start goes into the preferences before the scene is loaded; then come
 * the language, the settling frames, the steps in order and the screenshot. The steps drive the
 * game through bots and touches, and time passes only as they or the waits run frames. The first
 * failure leaves its reason in `why` and skips the rest, and both paths end in the same reset of
 * the class-wide state.
 */
#include "StateRun.h"

#include "ShotKit.h"

#include "bot/PlayBot.h"
#include "bot/Touch.h"
#include "core/MApplication.h"
#include "data/Localization.h"
#include "game/ClassState.h"
#include "game/DamageScript.h"
#include "game/Game.h"
#include "game/Healing.h"
#include "game/Registration.h"
#include "platform/core/Engine.h"
#include "platform/core/Random.h"
#include "platform/scene/Runtime.h"
#include "scenes/MFinishLvl.h"
#include "scenes/MPopup.h"
#include "ui/MButton.h"
#include "ui/MCharacter.h"

#include <cstdio>
#include <system_error>

namespace shot {

namespace {

// The steps of one state, each through the game as a player or the game itself would do it.
class Stepper {
  public:
    Stepper(eng::Runtime& runtime, std::string& why) : runtime_(runtime), why_(why) {}

    bool run(const Step& s) {
        // Asked anew for each step. Outside the Game scene it stays null, which the steps of the
        // first switch allow; those of the second need a controller.
        Game* game = eng::engine().sceneName() == "Game" ? Game::instance() : nullptr;
        switch (s.kind) {
        case Step::Kind::Wait:
            frames(runtime_, s.arg);
            return true;
        case Step::Kind::Gate:
            return openGate(runtime_, false) || fail("the parental gate did not open");
        case Step::Kind::Ad:
            return showHouseAd(runtime_) || fail("the advertisement did not show");
        case Step::Kind::Face:
            return face(s.arg);
        default:
            break;
        }
        if (!game) return fail("the game scene has no controller");
        switch (s.kind) {
        case Step::Kind::Tray:
            return openTray(*game);
        case Step::Kind::Tool:
            // The plan counts instruments from 1, the tray's buttons from 0.
            return takeTool(*game, s.arg - 1);
        case Step::Kind::HealHalf:
            // Rounded up: of 7 points, (7 + 1) / 2 = 4 must be in.
            return heal(*game, (game->TotalCountHeal + 1) / 2);
        case Step::Kind::HealAll:
            return heal(*game, game->TotalCountHeal) && nextButtonUp(*game);
        case Step::Kind::Next:
            return next(*game);
        case Step::Kind::HealOne:
            // One point beyond those already in, with no settling frames, so that the picture is
            // taken soon after it.
            return heal(*game, game->CurrentCountHeal + 1, 0);
        case Step::Kind::Wrong:
            return wrong(*game);
        case Step::Kind::Pause:
            return openPopup(runtime_, *game, "pause") || fail("the pause popup did not open");
        case Step::Kind::LevelUp:
            return openPopup(runtime_, *game, "levelup") || fail("the level-finished popup did not open");
        case Step::Kind::Finish:
            return openPopup(runtime_, *game, "finish") || fail("the finish popup did not open");
        default:
            // Reached by a kind that has a case in neither switch.
            return fail("unhandled step");
        }
    }

  private:
    // Returns false, so that a step can end in "condition || fail(reason)". `why_` refers to the
    // caller's string.
    bool fail(const std::string& why) {
        why_ = why;
        return false;
    }
    // A bot that runs one frame of the runtime each time it calls back and is told to go on.
    // heal() builds its own, whose callback can also say stop.
    bot::PlayBot bot() {
        return bot::PlayBot([this] {
            runtime_.frame();
            return true;
        });
    }
    bool botFailed(const bot::PlayBot& b, const std::string& what) {
        return fail(what + (b.failure().empty() ? "" : ": " + b.failure()));
    }

    bool openTray(Game& game) {
        // An open tray is left alone, so takeTool can call this whether or not a tray step came
        // before.
        if (game.ShowBtns) return true;
        bot::PlayBot b = bot();
        if (!b.tapNamed("moveBtn")) return botFailed(b, "the tray switch");
        frames(runtime_, 40); // the tray slides in
        // The tap alone does not count as success; the game's own flag must have changed.
        return game.ShowBtns || fail("the tray switch did not open the tray");
    }

    // `k` counts from 0. The tray is opened first, as the instrument is taken by a tap on its
    // button.
    bool takeTool(Game& game, int k) {
        if (!openTray(game)) return false;
        if (static_cast<size_t>(k) >= game.btns.size() || !game.btns[static_cast<size_t>(k)])
            return fail("no tray button " + std::to_string(k + 1));
        bot::PlayBot b = bot();
        eng::GameObject* button = game.btns[static_cast<size_t>(k)];
        if (!b.tapButton(button->getComponent<MButton>(), "tray button " + std::to_string(k + 1)))
            return botFailed(b, "taking the instrument");
        // Button k = 0 belongs to the object "elem11", k = 3 to "elem14". The game must also hold
        // that very object as its instrument.
        eng::GameObject* tool = eng::engine().find("elem1" + std::to_string(k + 1));
        if (!tool || game.instrument != tool)
            return fail("tray button " + std::to_string(k + 1) + " gave no instrument");
        // The instrument hangs from the finger: a touch on the empty floor, where a child would
        // put it down, brings it there to be seen (a second touch on its button would put it back).
        const bot::Finger hand(bot::Finger::Kind::Touch, [this] {
            runtime_.frame();
            return true;
        });
        // On a 1280x720 screen this is the point (768, 324).
        const eng::Vec2 aside{static_cast<float>(eng::engine().screenWidth()) * 0.6f,
                              static_cast<float>(eng::engine().screenHeight()) * 0.45f};
        hand.press(aside);
        hand.frames(2);
        hand.release(aside);
        hand.frames(20);
        // Checked again after the touch, since letting go could have cost the instrument.
        return game.instrument == tool || fail("the instrument fell out of the hand");
    }

    // The play bot heals until `points` are in: its run is stopped at the frame they are.
    bool heal(Game& game, int points, int settle = 30) {
        // Without this check heal-half would pass at once on such a level: its target is (0 + 1) /
        // 2 = 0 points, which are already in.
        if (game.TotalCountHeal == 0) return fail("the level has nothing to heal");
        // Points are counted from the start of the level, not from this step, so heal-half after
        // heal-all does nothing and succeeds.
        if (game.CurrentCountHeal >= points) return true;
        bot::PlayBot b([this, &game, points] {
            // The frame runs first and the count is read after it, so the bot is told to stop in
            // the frame that brings the last point wanted.
            runtime_.frame();
            return game.CurrentCountHeal < points;
        });
        // Its own result is not used, because a run cut short on purpose is the normal case here.
        // The count of points decides.
        b.healLevel(game);
        if (game.CurrentCountHeal < points)
            return botFailed(b, "healed " + std::to_string(game.CurrentCountHeal) + " of " +
                                    std::to_string(points) + " points");
        std::printf("  healed %d of the level's %d points\n", game.CurrentCountHeal, game.TotalCountHeal);
        frames(runtime_, settle);
        return true;
    }

    bool face(int which) {
        const auto all = eng::engine().findObjectsOfType<MCharacter>();
        for (MCharacter* c : all) {
            if (which == 1) c->blinkNow(1.f); // held for the picture
            if (which == 2) c->flinch();
            if (which == 3) c->relief();
            if (which == 4) c->cheer();
        }
        // Succeeds when at least one character was there to be given the face.
        return !all.empty() || fail("no character in the scene");
    }

    // The held instrument onto the first injury whose current stage another instrument heals.
    bool wrong(Game& game) {
        eng::GameObject* tool = game.instrument;
        if (!tool) return fail("wrong: no instrument in hand (tool=N first)");
        // The place of the held object in the table of instruments, found by name; it stays -1
        // when the name is not in the table.
        int held = -1;
        for (int i = 0; i < healing::kInstrumentCount; ++i)
            if (tool->name() == healing::kInstruments[static_cast<size_t>(i)].object) held = i;
        // A null entry of AllDots is passed over by looping over an empty list in its place.
        for (eng::GameObject* dot : game.AllDots)
            for (eng::Transform* c : dot ? dot->transform().children() : std::vector<eng::Transform*>{}) {
                eng::GameObject& d = c->gameObject();
                const auto* ds = d.getComponent<DamageScript>();
                // An injury with a DamageScript goes by its present stage, any other by its tag. A
                // negative result means that no instrument fits, so it cannot serve as a wrong
                // one.
                const int fits =
                    ds ? healing::toolForStage(d.name(), ds->CurD) : healing::instrumentOfTag(d.tag());
                if (fits < 0 || fits == held) continue;
                const eng::Vec3 at = d.transform().position();
                const bot::Finger hand(bot::Finger::Kind::Touch, [this] {
                    runtime_.frame();
                    return true;
                });
                // The stroke starts 0.9 below the injury and ends on it. pointerFor turns each
                // place wanted for the instrument into the place for the finger.
                hand.drag(bot::pointerFor(*tool, at + eng::Vec3{0, -0.9f, 0}), bot::pointerFor(*tool, at), 4,
                          0);
                // One injury is enough; the rest are left alone.
                return true;
            }
        return fail("wrong: every injury is healed by the held instrument");
    }

    bool nextButtonUp(Game& game) {
        // Up to 240 frames for a button that exists, is active and is enabled. The 30 frames after
        // that run in either case.
        const bool up = waitFor(
            runtime_,
            [&] { return game.NextBtn && game.NextBtn->isActiveAndEnabled() && game.NextBtn->enable(); },
            240);
        frames(runtime_, 30);
        return up || fail("the level is healed but the next button is not up");
    }

    bool next(Game& game) {
        if (game.CurrentCountHeal < game.TotalCountHeal)
            return fail("next: the level is not healed (heal-all first)");
        // Makes sure that there is an enabled button before it is tapped.
        if (!nextButtonUp(game)) return false;
        bot::PlayBot b = bot();
        if (!b.tapButton(game.NextBtn, "next level")) return botFailed(b, "the next button");
        // The popup has to exist and report itself ready within 180 frames; 60 more then pass
        // before the next step or the picture.
        const bool up = waitFor(
            runtime_,
            [] {
                const auto* p = eng::engine().findObjectOfType<MFinishLvl>();
                return p && p->ready();
            },
            180);
        frames(runtime_, 60);
        return up || fail("no level-finished popup after the next button");
    }

    eng::Runtime& runtime_;
    std::string& why_;
};

} // namespace

bool renderState(const State& state, const std::filesystem::path& png, const RunOptions& options,
                 std::string& why) {
    // Class-wide state outlives a runtime, so whatever ran earlier in this process could show in
    // this picture.
    game::resetClassState();
    std::error_code ec;
    // Done before the runtime is given the folder. With an error code the call does not throw, and
    // a folder that does not exist is no error.
    std::filesystem::remove_all(options.prefsFolder, ec);
    eng::RuntimeOptions ro = offscreenOptions(state.size.width, state.size.height);
    ro.prefsFolder = options.prefsFolder;
    ro.pictureCache = options.pictureCache;
    bool ok = false;
    {
        // Lives in a block of its own so that it is gone before the second reset below.
        eng::Runtime runtime(ro);
        registerGameComponents();
        // A fixed seed, so that choices drawn from this generator repeat from run to run.
        eng::random::seed(7);
        eng::Engine& e = eng::Engine::instance();
        if (state.scene == "Game") {
            // The level is handed over through the preferences and must be there before the scene
            // loads. Whether the game took it is checked below against currentLevel.
            e.prefs().setInt("CurLvl", state.level);
            e.prefs().setInt("firstLevelPlayed", 1);
        }
        // Stored as a parent's choice, so that the game applies it as it starts.
        if (state.lessMotion) e.prefs().setInt("lessMotion", 1);
        if (state.leftHanded) e.prefs().setInt("leftHanded", 1);
        // Slot i has finished 4i + 2 levels, the first with two stars, and won their stickers.
        if (state.players > 1) {
            // One bit for each slot in use: three players give (1 << 3) - 1 = 7.
            e.prefs().setInt("players", (1 << state.players) - 1);
            for (int slot = 0; slot < state.players; ++slot) {
                // For slot 1, done is 6: maxLevel becomes 7, levels 0 to 5 get 2, 3, 3, 3, 3, 3
                // and stickers (1 << 6) - 1 = 63.
                const int done = 4 * slot + 2;
                e.prefs().setInt(BaseProfile::keyOf(slot, "maxLevel"), done + 1);
                for (int i = 0; i < done; ++i)
                    e.prefs().setInt(BaseProfile::keyOf(slot, "level" + std::to_string(i)), i == 0 ? 2 : 3);
                e.prefs().setInt(BaseProfile::keyOf(slot, "stickers"), (1 << done) - 1);
            }
        }
        // Each condition relies on those before it and does part of the work: the scene is loaded
        // in one, and the next calls MApplication::instance() before it chooses the language. Keep
        // their order.
        if (!runtime.renderer()) {
            why = "no renderer (SDL_VIDEODRIVER=offscreen is needed)";
        } else if (e.screenWidth() != state.size.width || e.screenHeight() != state.size.height) {
            why = "the window is " + std::to_string(e.screenWidth()) + "x" + std::to_string(e.screenHeight());
        } else if (!e.loadSceneNow(state.scene)) {
            why = "the scene " + state.scene + " did not load";
        } else if (MApplication::instance(); !data::Localization::use(state.lang)) {
            why = "no language " + state.lang;
        } else {
            ok = true;
            frames(runtime, 5);
            Game* game = state.scene == "Game" ? Game::instance() : nullptr;
            if (state.scene == "Game" &&
                (!game || !waitFor(
                              runtime, [game] { return game->cam != nullptr; }, 60))) {
                why = "the game scene did not start";
                ok = false;
            } else if (game && game->currentLevel != state.level) {
                // The plan only checks the index against a general limit, so a level the game does
                // not have shows up here, when it plays another one.
                why = "there is no level " + std::to_string(state.level) + " (the game plays " +
                      std::to_string(game->currentLevel) + ")";
                ok = false;
            }
            if (ok) frames(runtime, options.settleFrames);
            Stepper stepper(runtime, why);
            // After a failed step the others are skipped, which also keeps its reason in `why`.
            for (const Step& s : state.steps)
                if (ok && !stepper.run(s)) ok = false;
            if (ok && options.stripFrames > 0) {
                const std::vector<std::filesystem::path> strip = stripPictures(png, options.stripFrames);
                for (const std::filesystem::path& f : strip) {
                    // The first picture comes one frame after the last step, the others stripStep
                    // frames apart: with a step of 6, after 1, 7 and 13 frames. Comparing
                    // addresses finds the first because `f` refers to the element itself.
                    frames(runtime, &f == &strip.front() ? 1 : options.stripStep);
                    if (!runtime.screenshot(f)) {
                        why = "the picture could not be written to " + f.string();
                        ok = false;
                        break;
                    }
                }
            } else if (ok) {
                // A single picture waits 10 frames after the last step, on top of any that the
                // step ran itself.
                frames(runtime, 10);
                ok = runtime.screenshot(png);
                if (!ok) why = "the picture could not be written to " + png.string();
            }
        }
    }
    // Reached after success and failure alike, with the runtime already destroyed.
    game::resetClassState();
    return ok;
}

// The folder and extension are kept: out/a.png with a count of 2 gives out/a-00.png and
// out/a-01.png. A count of 0 gives an empty list.
std::vector<std::filesystem::path> stripPictures(const std::filesystem::path& png, int count) {
    std::vector<std::filesystem::path> out;
    for (int i = 0; i < count; ++i) {
        char n[16];
        // Two digits at least; from the hundredth on the number simply grows longer, and the
        // buffer has room for any int.
        std::snprintf(n, sizeof n, "-%02d", i);
        std::filesystem::path f = png;
        f.replace_filename(png.stem().string() + n + png.extension().string());
        out.push_back(f);
    }
    return out;
}

} // namespace shot
