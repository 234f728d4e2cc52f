#pragma once
// A player made of injected touches. It looks at the scene the way a player looks at the screen
// (where the buttons and the injuries are, which instrument is in the hand) and acts only by
// touching the screen, pressing the back key and scrolling: from the menu it taps Play, in the
// level select a level button, in the game the tray switch and the instrument buttons, and it
// drags the held instrument over each injury; staged injuries are treated stage by stage in the
// order their names give. When a level is healed it taps the next-level button and then the
// resume button of the level-finished popup. Popups and the parental gate that get in the way
// are closed. A library of its own, so that the tests and the game's demo mode both use it.
#include "bot/Touch.h"
#include "game/Game.h"
#include "platform/core/Object.h"
#include "ui/MButton.h"

#include <functional>
#include <string>
#include <vector>

namespace eng {
class Runtime;
} // namespace eng

namespace bot {

/// One injury still to treat and the instrument its current stage needs.
struct Target {
    eng::GameObject* damage;
    int instrument;
};

/// The injuries of the game scene that still take a heal, in anchor order.
std::vector<Target> pendingTargets(const Game& game);

class PlayBot {
  public:
    /// What the bot wants done next, and for what. The same decision serves both drivers: play()
    /// carries it out running frames itself (waiting for the result, reaching what is off the
    /// screen); GesturePlayer and the browser perform `kind` and `points` a frame at a time.
    enum class Aim {
        Gate,           ///< the parental gate is up: the back key
        Ad,             ///< the advertisement: its close button once shown
        PopupComing,    ///< a popup made this frame: its buttons work from the next
        ResumeLevelEnd, ///< the level-finished popup's resume
        ResumePause,    ///< the pause popup's resume
        Replay,         ///< the pause popup over a level without injuries: draw it anew
        ResumeFinish,   ///< the finish popup's resume
        Play,           ///< the menu's play button
        Leave,          ///< the back button of a side screen
        PickLevel,      ///< a level button, or the continue button when that level is locked
        Rest,           ///< the rest screen: only a grown-up ends it
        GameStarting,   ///< the game scene has not started yet
        EmptyLevel,     ///< a level without injuries: the back key, for the pause popup
        NextLevel,      ///< the level is healed: the next-level button once it works
        HealComing,     ///< no injury to treat, but the level is not healed yet
        Tray,           ///< the tray switch, to show the instrument's button
        Instrument,     ///< the instrument's tray button
        Heal,           ///< one press over every injury the held instrument treats
        Lost,           ///< a scene the bot does not know
    };
    /// One touch gesture of a player, in screen pixels (y up): a tap, a press that slides through
    /// `points`, the back key, or nothing yet (Wait, also when the object to tap is missing).
    struct Gesture {
        enum Kind { Wait, Tap, Slide, Back } kind = Wait;
        std::vector<eng::Vec2> points;
        std::string what;
        Aim aim = Aim::Lost;
        /// What a tap is on (the button), when there is one.
        eng::GameObject* object = nullptr;
        /// For the instrument aims: which instrument, and the injuries it treats, nearest first.
        int instrument = -1;
        std::vector<Target> targets;
    };
    /// What the bot does next from the state on the screen, without running any frame; in the
    /// level select it picks level index `firstLevel`.
    static Gesture nextGesture(int firstLevel = 0);

    /// `frame` runs one frame and returns false when the run must stop (the window closed).
    explicit PlayBot(std::function<bool()> frame) : frame_(std::move(frame)) {}

    /// Plays `levels` levels in a row from wherever the game stands; the first is picked in the
    /// level select (level index `firstLevel`), the others follow through the next-level
    /// button. True when all were completed; otherwise failure() says where it stuck, or
    /// atRest() says the play time ran out (the rest screen waits for a grown-up).
    bool play(int levels, int firstLevel = 0);
    bool atRest() const { return atRest_; }

    /// Level indices completed so far, in order.
    const std::vector<int>& completed() const { return completed_; }
    const std::string& failure() const { return failure_; }
    long framesRun() const { return frames_; }

    // ---- Touch primitives (finger 0 is the primary pointer) ----
    bool frame();
    void frames(int n);
    bool waitFor(const std::function<bool()>& done, int maxFrames);
    bool waitScene(const std::string& name);
    void tap(eng::Vec2 screen);
    void back();

    /// Taps a button where a player would: on its collider, if nothing covers it there.
    bool tapButton(MButton* b, const std::string& what);
    /// Taps a button and waits until `done`. When the tap does not take because the button moves
    /// between the press and the release (the view under it flips from frame to frame), that is
    /// logged and the button is tapped again with press and release in the same frame.
    bool tapUntil(MButton* b, const std::string& what, const std::function<bool()>& done);
    bool tapNamed(const std::string& name);

    /// Heals every injury of the running level, then taps the next-level button (unless this
    /// was the last level wanted) and waits for the level-finished popup.
    bool playGameLevel(bool last);

    /// Treats the injuries of the running level until the healed count reaches the total.
    bool healLevel(Game& game);

    /// Something over the scene that the bot must deal with before anything else: the
    /// advertisement, the parental gate, or a popup that has not laid itself out yet.
    static bool overlayUp();
    static bool popupComing();
    /// Deals with the gate, the advertisement or a popup just made (the Gate, Ad and
    /// PopupComing aims).
    bool dismissOverlay(Aim aim);

    /// Drags the view with one finger until `o` is on the screen (a few strokes at most).
    bool dragIntoView(const eng::GameObject& o);
    /// One finger down at `from`, along `d` in 20 frames, and up.
    void stroke(eng::Vec2 from, eng::Vec2 d);

    // ---- What the decisions measure the screen with ----
    /// The instrument object of tray slot k.
    static eng::GameObject* toolObject(int k);
    /// The screen point where the finger must be for the instrument's collider to sit on the
    /// injury's collider (the game keeps the instrument at a fixed offset from the finger).
    static eng::Vec2 fingerFor(const eng::GameObject& tool, const eng::GameObject& damage,
                               eng::Vec2 fingerNow);
    /// A point near `p` where a press lands on no button (a press on one would act on it).
    static bool safeToPress(eng::Vec2 p);
    static eng::Vec2 safePointNear(eng::Vec2 p);

  private:
    static std::string scene();
    /// Finger 0 of the touch screen, a frame of the bot's at a time.
    Finger touch() {
        return Finger(Finger::Kind::Touch, [this] { return frame(); });
    }

    /// A fault of the game that the bot could get round: logged as an error, play goes on.
    void report(const std::string& what);

    bool fail(const std::string& why);
    /// The game scene the bot plays in went (the rest screen came, or a stray tap loaded another):
    /// nothing of it may be touched any more; the main loop looks at what came instead.
    bool left() const;
    static std::string progress(const Game& g, const std::string& what);

    /// Carries out one of the scene decisions outside the game; false when play must stop.
    bool act(const Gesture& g, int firstLevel);
    /// Carries out the Tray, Instrument and Heal aims.
    bool treat(Game& game, const Gesture& g);

    /// Zooms out (scroll) with empty hands, and drags the view once the zoom is at its widest,
    /// until every injury to treat is on the screen.
    bool makeVisible(Game& game, const std::vector<Target>& targets);

    /// One press: the finger goes down near the first injury and slides over each in turn.
    bool sweep(Game& game, int k, const std::vector<Target>& order);

    std::function<bool()> frame_;
    std::vector<int> completed_;
    std::string failure_;
    bool atRest_ = false;
    /// The game scene's controller object the bot is playing in.
    eng::ObjectId playing_ = 0;
    long frames_ = 0;
    bool alive_ = true;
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
    bool step();
    int completed() const { return completed_; }

  private:
    bool finish(int waitFrames);
    bool idle();

    int levels_;
    int completed_ = 0;
    PlayBot::Gesture gesture_;
    Finger finger_{Finger::Kind::Touch, {}};
    size_t next_ = 0;
    int wait_ = 0;
    int stalled_ = 0;
    bool over_ = false;
};

/// The demo: plays `levels` levels in the runtime's window in real time, from the scene that is
/// loaded. Returns the process exit status (0 when every level was completed).
int runAutoplay(eng::Runtime& runtime, int levels);

} // namespace bot
