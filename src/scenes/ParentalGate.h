#pragma once
// A gate that only an adult passes, put in front of anything that leaves the game (a store
// page, an advertiser's link). It shows a multiplication of two numbers from 3 to 9 in digits,
// a pad of digit keys with the typed answer, an OK key and a close key. The right answer calls
// the caller's action once and closes the gate; a wrong answer, the close key or the back key
// only close it. While it is up it covers the view and takes every touch and click.
//
// Built from the template "templates/parental_gate": the gate's own object carries the panel
// picture on the "popup" layer and a collider over the whole view; `keyTile` (inactive) is
// copied once per digit.
#include "platform/core/Object.h"
#include "platform/core/Reflect.h"
#include "scenes/ViewCover.h"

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

    /// Opens the gate over the running scene; `onPassed` runs only after a right answer.
    /// Returns the open gate, or null when one is already up or the template is missing.
    static ParentalGate* open(std::function<void()> onPassed);
    /// True while a gate is up.
    static bool isOpen() { return current_ != nullptr; }
    static ParentalGate* current() { return current_; }

    static constexpr const char* kTemplate = "templates/parental_gate";
    /// Longest answer that can be typed (9 x 9 = 81).
    static constexpr size_t kMaxDigits = 2;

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

    /// The two factors and what has been typed so far.
    int a = 0, b = 0;
    std::string typed;
    int answer() const { return a * b; }

    void Awake() override;
    /// The title's text, once the texts are loaded.
    void Start() override;
    void Update() override;
    void OnGUI() override;
    void OnDestroy() override;

    /// A digit key: appends the digit (up to kMaxDigits).
    void type(int digit);
    /// The OK key: the right answer passes, a wrong one closes; nothing typed does nothing.
    void submit();
    /// Closes without passing.
    void close();

  private:
    void buildKeys();
    void showQuestion();
    void fitToView();

    std::function<void()> onPassed_;
    bool done_ = false;
    scenes::ViewWatch view_;
    static inline ParentalGate* current_ = nullptr;
};
