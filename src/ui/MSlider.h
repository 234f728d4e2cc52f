#pragma once
// A horizontal slider for a value 0..1: the fill picture is re-cut to the current width from its
// bottom-left corner, the optional knob travels along the bar without ever overhanging its ends
// (its centre from half its width inside the left end to half its width inside the right end) and
// follows the finger, and each drag step reports through onUpdate. Writing `value` never calls
// onUpdate.
//
// The slider initialises itself on first use: any write of `value` or any drag runs OnInit
// first if it has not run yet, and its own start-up runs it too if not done. So a scene may
// write the slider's value during its own start-up, whichever of the two starts first.
#include "ui/MUIComponent.h"

#include <functional>

namespace eng {
class SpriteRenderer;
class Transform;
} // namespace eng

class MSlider : public MUIComponent {
  public:
    using Func = std::function<void(MSlider&)>;

    MSlider();
    const char* typeName() const override { return "MSlider"; }
    void reflect(eng::Reflector& r) override;

    Func onUpdate;
    /// Applied at initialisation when greater than 0.
    float DefaultValue = -1;
    /// The fill bar; its sprite's rectangle at initialisation is the full bar.
    eng::SpriteRenderer* fill = nullptr;
    /// The knob (optional); placed in its parent's space as an offset from the bar's centre.
    eng::SpriteRenderer* point = nullptr;
    eng::Transform* pointT = nullptr;
    /// Full bar size in texture pixels, taken at initialisation.
    float fillWidth = 0;
    float fillHeight = 0;
    /// Half the knob's width in the bar's picture pixels, taken at initialisation (0 without one).
    float knobHalf = 0;

    float value() const { return _value; }
    /// Stores v unclamped and draws a fill of max(1, fillWidth x v) pixels.
    void setValue(float v);

    /// Fill on the slider's layer one order above, full bar size, knob, DefaultValue. Runs once.
    void OnInit() override;
    bool initialised() const { return inited_; }
    /// Sets the value from the pointer's horizontal offset to the slider, then onUpdate.
    void OnMouseDrag() override;

  private:
    void drawWidth(float w, float v);
    float _value = 0;
    bool inited_ = false;
};
