#pragma once
// A gate that only an adult passes, put in front of anything that leaves the game (a store
// page, an advertiser's link). It asks `steps` multiplications in a row, each of two numbers
// from minFactor to maxFactor in digits, on a pad of digit keys with the typed answer, an OK key
// and a close key; a star per step lights up as each is answered. All right answers call the
// caller's action once and close the gate; the close key or the back key only close it. A wrong
// answer starts a cool-down of `cooldown` real seconds: every key greys out and does nothing
// while a bar slowly empties, then the first step comes again with new numbers. A gate left
// during its cool-down hands the rest of it to the next one. While it is up the gate covers the
// view and takes every touch and click.
//
// A toddler tapping the whole screen at random, palms included, passes about once in 2 million
// openings (the odds are worked out in tests/scenes/GateTest.cpp): two steps would pass about
// once in 11,000 to 16,000, the third takes that below one in a million, and the cool-down keeps
// a tapping child to a few tries a minute.
//
// Built from the template "templates/parental_gate": the gate's own object carries the panel
// picture on the "popup" layer and a collider over the whole view; `keyTile` and `stepTile`
// (inactive) are copied once per digit and once per step.
//
// Two layouts: the template's own places are the landscape one (a wide panel, the pad in two
// rows of five beside the OK key); the portrait* fields give a tall panel for a view taller than
// wide, with the texts on top and a phone's pad of big keys under them (three to a row, the 0
// under the 8). Either is scaled with the view's shorter side, so a key keeps its share of the
// screen whatever the shape (see fitToView).
#include "platform/core/Object.h"
#include "platform/core/Reflect.h"
#include "platform/scene/Overlay.h"

#include <functional>
#include <string>
#include <vector>

namespace eng {
class TextMesh;
}
class MButton;

class ParentalGate : public eng::Component {
  public:
    const char* typeName() const override { return "ParentalGate"; }
    void reflect(eng::Reflector& r) override;

    /// Opens the gate over the running scene; `onPassed` runs only after every step is right.
    /// Returns the open gate, or null when one is already up or the template is missing.
    static ParentalGate* open(std::function<void()> onPassed);
    /// The kind of overlay the gate is: one at a time, over anything else.
    static constexpr const char* kOverlayKind = "gate";
    /// Over the popups and the advertisement, as its pictures draw.
    static constexpr int kOverlayRank = 20;
    /// True while a gate is up.
    static bool isOpen() { return current() != nullptr; }
    static ParentalGate* current();

    static constexpr const char* kTemplate = "templates/parental_gate";
    /// Longest answer that can be typed (9 x 9 = 81).
    static constexpr size_t kMaxDigits = 2;
    /// Most questions in a row a template may ask for.
    static constexpr int kMaxSteps = 5;
    /// What a template gets for a value out of range (with an error line).
    static constexpr int kDefaultMinFactor = 3, kDefaultMaxFactor = 9;
    static constexpr float kDefaultCooldown = 4;
    /// A cool-down a child cannot wait out by tapping faster, and one a grown-up still waits.
    static constexpr float kMinCooldown = 1, kMaxCooldown = 60;
    /// The view's shorter side (world units) at which the panel shows at its own size: the
    /// game's reference camera.
    static constexpr float kReferenceSide = 7.2f;

    // Set in the template.
    eng::TextMesh* question = nullptr;
    eng::TextMesh* title = nullptr;
    eng::GameObject* keyTile = nullptr;
    MButton* okBtn = nullptr;
    MButton* closeBtn = nullptr;
    /// The dimmer behind the panel, scaled to cover the view.
    eng::GameObject* dim = nullptr;
    /// Distance between key centres (world units at the panel's own size).
    float keyStep = 1.05f;
    /// Centre of the first key (top-left of the pad) in the panel's units.
    eng::Vec2 keyOrigin{-2.9f, -0.2f};
    int keysPerRow = 5;
    /// Questions to answer in a row, and the range of both factors (inclusive).
    int steps = 3;
    int minFactor = kDefaultMinFactor, maxFactor = kDefaultMaxFactor;
    /// Real seconds after a wrong answer during which nothing reacts.
    float cooldown = kDefaultCooldown;
    /// One mark per step (inactive tile), lit when its step is answered; a row centred on
    /// stepOrigin with stepGap between centres.
    eng::GameObject* stepTile = nullptr;
    eng::SpriteRef stepDone;
    eng::Vec2 stepOrigin{0, 0};
    float stepGap = 0.6f;
    /// Shown during the cool-down: the bar and its fill, which shrinks to nothing.
    eng::GameObject* waitBar = nullptr;
    eng::GameObject* waitFill = nullptr;

    /// Where everything goes in one shape of view, in the panel's own units.
    struct Layout {
        eng::SpriteRef panel;
        float keyStep = 1.05f;
        eng::Vec2 keyOrigin{};
        int keysPerRow = 5;
        /// Local scale of a key.
        float keyScale = 0.45f;
        eng::Vec2 titleAt{}, questionAt{}, stepOrigin{}, waitAt{}, okAt{}, closeAt{};
    };
    /// The layout of a view taller than wide (the landscape one is the template's own places);
    /// without a portrait panel the landscape layout serves both.
    Layout portrait;
    /// True while the portrait layout is in use.
    bool portraitShown() const { return portraitShown_; }

    /// The current question's factors and what has been typed so far.
    int a = 0, b = 0;
    std::string typed;
    int answer() const { return a * b; }
    /// Steps answered right since the last wrong answer.
    int step() const { return step_; }
    bool coolingDown() const { return coolLeft_ > 0; }
    /// Forgets a cool-down carried over from a closed gate (tests).
    static void resetForTests() { carriedCool_ = 0; }
    /// The gate's keys in order 1 to 9, 0.
    const std::vector<MButton*>& keys() const { return keys_; }

    void Awake() override;
    /// The title's text, once the texts are loaded.
    void Start() override;
    void Update() override;

    /// A digit key: appends the digit (up to kMaxDigits).
    void type(int digit);
    /// The OK key: a right answer goes to the next step or passes; a wrong one starts the
    /// cool-down; nothing typed does nothing.
    void submit();
    /// Closes without passing.
    void close();
    /// From the first step again with new numbers (after the cool-down, or after a change of
    /// the fields above).
    void restart();

  private:
    void buildKeys();
    void buildMarks();
    void newQuestion();
    void showQuestion();
    /// Greys out and switches off what cannot act now; everything else is lit and live.
    void showControls();
    void fitToView(const eng::Rect& view);
    /// Puts every part where `l` says (the keys' last row centred under the others).
    void apply(const Layout& l);

    std::function<void()> onPassed_;
    bool done_ = false;
    int step_ = 0;
    float coolLeft_ = 0;
    /// What is left of a cool-down when its gate closes: the next gate waits it out first, so
    /// that closing and opening again does not give live keys at once.
    static inline float carriedCool_ = 0;
    std::vector<MButton*> keys_;
    std::vector<eng::GameObject*> marks_;
    eng::SpriteRef stepOpen_;
    eng::Overlay* overlay_ = nullptr;
    Layout landscape_; // the template's own places, taken at Awake
    bool portraitShown_ = false;
    bool laidOut_ = false;
};
