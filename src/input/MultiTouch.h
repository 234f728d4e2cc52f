#pragma once
// A touchable sprite: its box collider is sized to the sprite at start-up; onDown fires when the
// pointer is pressed on it and onClick when that press is released, wherever the release
// happens; every frame the touches that land on it are followed by phase. setEnabled(false)
// dims it to half opacity and switches its collider off, so nothing reaches it any more.
//
// A touch counts when the collider under it belongs to an object with this object's name, so
// several same-named objects share their touches. It does not align itself at start-up; the
// scene's layout pass does.
#include "ui/MUIComponent.h"

#include <functional>

namespace eng {
class BoxCollider2D;
}

class MultiTouch : public MUIComponent {
  public:
    using Func = std::function<void(MultiTouch&)>;

    MultiTouch();
    const char* typeName() const override { return "MultiTouch"; }
    void reflect(eng::Reflector& r) override;

    Func onClick;
    Func onDown;
    bool _enable = true;

    /// Sizes the box collider to the sprite's width and height.
    void Start() override;
    /// Touch following.
    void Update() override;
    virtual void OnTouchMoved();
    virtual void OnTouchEnded();
    virtual void OnTouchCanceled();
    virtual void OnTouchBegan();
    void OnMouseDown() override;
    void OnMouseDrag() override;
    void OnMouseUp() override;
    /// Switches the component on or off (alpha 1 or 0.5, collider on or off). This is the
    /// game's switch; the engine's component flag stays as it is.
    virtual void setEnabled(bool enable);

    eng::BoxCollider2D* boxCollider() const;
};
