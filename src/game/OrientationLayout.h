#pragma once
// A second screen alignment for a control, used while the screen is in portrait. In portrait
// the characters fill the middle of the screen, so side columns would cover their injuries;
// the controls that carry this go to rows at the bottom instead. The landscape alignment is the
// one the control's MUIComponent was given in the scene.
#include "platform/core/Object.h"
#include "platform/core/Reflect.h"
#include "ui/MUIComponent.h"

class OrientationLayout : public eng::Component {
  public:
    const char* typeName() const override { return "OrientationLayout"; }
    void reflect(eng::Reflector& r) override;

    MUIComponent::AligmentType portraitAligment = MUIComponent::NONE;
    eng::Vec2 portraitPadding{};
    /// In portrait with the controls mirrored for a left-handed child, `mirroredPortraitPadding`
    /// instead when set (before the mirror): a place the mirror's other side leaves free.
    bool useMirroredPadding = false;
    eng::Vec2 mirroredPortraitPadding{};

    /// Gives the control the alignment of the orientation (before the layout pass aligns it).
    /// A control in a column at the middle of a side has its distance from the middle scaled by
    /// `columnScale`, so that a column fits a screen wider than the reference.
    void apply(bool landscape, float columnScale = 1.f, bool mirrored = false);

  private:
    bool captured_ = false;
    MUIComponent::AligmentType landscapeAligment_ = MUIComponent::NONE;
    eng::Vec2 landscapePadding_{};
};
