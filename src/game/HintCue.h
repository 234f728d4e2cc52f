#pragma once
// The idle cue of the game scene, for children who cannot read the rules: after a while with no
// heal and no touch it shows the next step without words. With the tray closed the doctor's bag
// pulses; with it open the tray slot of an instrument that heals some injury now glows (for a
// staged injury the instrument of its current stage); with such an instrument in the hand a
// ghost hand slides along a dotted path from its working end to the nearest injury it heals.
// The cue fades at the first touch and comes back after the idle time again; it is hidden while
// an overlay is up or the game is paused, and once the level is healed. The very first level a
// player plays shows it sooner, once.
//
// It only draws: its pictures have no collider and sit on the "ui" layer, under every popup, so
// a touch never lands on it.
#include "platform/core/Math.h"
#include "platform/core/Object.h"

#include <array>

class Game;

class HintCue : public eng::Component {
  public:
    const char* typeName() const override { return "HintCue"; }

    /// Game time without progress before the cue shows.
    static constexpr float kIdleSeconds = 6.f;
    /// The same for the first cue of the first level a player plays.
    static constexpr float kFirstIdleSeconds = 3.f;

    enum class Step { None, Bag, Slot, Path };
    /// What the cue would show for the game's state now.
    struct Next {
        Step step = Step::None;
        /// Row of healing::kInstruments whose slot glows or whose instrument is led (-1: none).
        int instrument = -1;
        /// The injury the path leads to (Path only).
        eng::GameObject* damage = nullptr;
    };
    static Next nextStep(const Game& game);

    /// Class-wide switch (on by default) and an idle time for every cue instead of the two above
    /// (0: none): tests compare plays with the cue off and with it coming up all the time.
    static void setEnabled(bool on) { enabled_ = on; }
    static bool enabled() { return enabled_; }
    static void setIdleOverride(float seconds) { idleOverride_ = seconds; }
    static void resetForTests() {
        enabled_ = true;
        idleOverride_ = 0;
    }

    /// Adds the cue to the loaded scene (once per scene), reading `game`'s state.
    static HintCue* addToScene(const Game& game);

    void Start() override;
    void Update() override;

    /// The step on the screen now (None while hidden or fully faded).
    Step shownStep() const { return visible_ > 0 ? shown_.step : Step::None; }
    const Next& shown() const { return shown_; }
    /// Seconds of game time without progress so far.
    float idleSeconds() const { return idle_; }
    /// The idle time after which the next cue shows.
    float threshold() const;

  private:
    void hideAll();
    void place(const Next& n, float pulse);
    void placeRing(eng::GameObject* around, float pulse);
    void placePath(const Next& n);

    static inline bool enabled_ = true;
    static inline float idleOverride_ = 0;

    /// The game it shows the next step of, handed in by addToScene.
    const Game* game_ = nullptr;
    eng::ObjectId ring_ = 0, hand_ = 0;
    std::array<eng::ObjectId, 5> dots_{};
    Next shown_;
    float idle_ = 0;
    /// 0 hidden .. 1 fully shown; fades in and, after a touch, out.
    float visible_ = 0;
    bool showing_ = false;
    /// Game time since the current cue came up (drives the pulse and the hand).
    float age_ = 0;
    bool firstLevel_ = false;
    bool firstShown_ = false;
    int lastHeal_ = 0;
    eng::ObjectId lastTool_ = 0;
    eng::Vec3 lastToolPos_{};
};
