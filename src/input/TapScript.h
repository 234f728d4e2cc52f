#pragma once
// A MultiTouch for taps: it keeps the game time of the last tap, and a press within 0.2 s of
// it is the second tap of a double tap (which leaves the time as it is). It follows no touches
// per frame and keeps the collider size the scene gave it.
#include "input/MultiTouch.h"

class TapScript : public MultiTouch {
  public:
    const char* typeName() const override { return "TapScript"; }
    void reflect(eng::Reflector& r) override;

    /// Longest gap between the taps of a double tap, seconds of game time.
    static constexpr float kDoubleTapGap = 0.2f;

    float lastClick = 0;

    void Start() override {}
    void Update() override {}
    /// The tap timing, without onDown.
    void OnTouchBegan() override;
    /// onDown, then the tap timing.
    void OnMouseDown() override;

    /// Records a tap at the present game time; true when it was the second of a double tap.
    bool tap();
};
