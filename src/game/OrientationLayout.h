#pragma once
// A second screen alignment for a control, used while the screen is in portrait. In portrait
// the characters fill the middle of the screen, so side columns would cover their injuries;
// the controls that carry this go to rows at the bottom instead. The landscape alignment is the
// one the control's MUIComponent was given in the scene.
#include "platform/core/Object.h"
#include "platform/core/Reflect.h"
#include "ui/MUIComponent.h"

#include <vector>

class OrientationLayout : public eng::Component {
  public:
    const char* typeName() const override { return "OrientationLayout"; }
    void reflect(eng::Reflector& r) override;

    MUIComponent::AligmentType portraitAligment = MUIComponent::NONE;
    eng::Vec2 portraitPadding{};

    /// Gives the control the alignment of the orientation (before the layout pass aligns it).
    /// A control in a column at the middle of a side has its distance from the middle scaled by
    /// `columnScale`, so that a column fits a screen wider than the reference.
    void apply(bool landscape, float columnScale = 1.f);
    /// Moves the first `offered` of a row of slots (after `apply`) so that they sit centred on
    /// where all of them sit: a tray with fewer tools than slots keeps them in its middle.
    static void centreOffered(const std::vector<eng::GameObject*>& slots, int offered, bool landscape);

  private:
    bool captured_ = false;
    MUIComponent::AligmentType landscapeAligment_ = MUIComponent::NONE;
    eng::Vec2 landscapePadding_{};
};
