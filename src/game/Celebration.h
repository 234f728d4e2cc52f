#pragma once
// The cheer of a healed level, on the root of the stars' template: the stars rise from below one
// after another, left to right, each settling with a small overshoot, and then twinkle; a rising
// note sounds as the sweep passes (the sound objects "StarNote1" .. "StarNote5" of the template);
// confetti falls from the top of the view for a moment. Everything runs on game-time tweens and
// the particle emitters; with less motion (eng::motion::decorative() off) the stars stand in
// place at once and no confetti falls, the notes still sound.
#include "platform/core/Object.h"
#include "platform/core/Reflect.h"

#include <vector>

class Celebration : public eng::Component {
  public:
    const char* typeName() const override { return "Celebration"; }
    void reflect(eng::Reflector& r) override;
    void Start() override;
    void Update() override;

    /// The holder of the confetti emitters; placed along the top of the view.
    eng::GameObject* confetti = nullptr;
    /// Seconds between two stars' rise, the rise's length, and how long the confetti falls.
    float stagger = 0.09f;
    float rise = 0.35f;
    float confettiSeconds = 1.6f;

    static constexpr int kNotes = 5;
    /// The stars in the order they rise (left to right), once started.
    const std::vector<eng::GameObject*>& order() const { return order_; }

  private:
    void twinkle(eng::GameObject& star, float delay);

    std::vector<eng::GameObject*> order_;
    float elapsed_ = 0;
    bool streaming_ = false;
};
