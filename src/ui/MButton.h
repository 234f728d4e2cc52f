#pragma once
// The pressable element: a 2D collider fitted to the button and its counted children, a shrink
// while held, and two callbacks: onDown at the press, onClick at a release over the button.
#include "ui/MUIComponent.h"

#include <functional>
#include <optional>

namespace eng {
class BoxCollider2D;
class CircleCollider2D;
class Collider2D;
} // namespace eng

class MButton : public MUIComponent {
  public:
    using Func = std::function<void(MButton&)>;

    MButton();
    const char* typeName() const override { return "MButton"; }
    void reflect(eng::Reflector& r) override;

    Func onClick;
    Func onDown;
    /// Local scale at start-up: the rest size.
    eng::Vec2 baseScale{};
    eng::BoxCollider2D* bc = nullptr;
    /// Looked up only when there is no box collider.
    eng::CircleCollider2D* cc = nullptr;
    float downscaleFactor = 0.8f;

    /// Enabled state of the object's first 2D collider; writing also sets alpha 1 or 0.5.
    bool enable() const;
    void setEnable(bool on);
    /// The last value written (false until then); writing sets alpha 1 or 0 and the collider.
    bool visible() const { return _visible; }
    void setVisible(bool on);

    /// Captures the rest scale and fits the collider; does not align the button (the scene's
    /// layout pass does) and leaves the renderer on.
    void Start() override;
    void OnMouseDown() override;
    void OnMouseUp() override;
    void OnMouseUpAsButton() override;

    /// The first 2D collider of any kind on the object.
    eng::Collider2D* collider2D() const;
    /// Fits the collider to the button and its counted children as they stand now (after a
    /// change of scale by the scene's layout), or to `touchArea` when that is set.
    void fitCollider();

    /// A touch area of its own instead of the picture's, in world units: for a picture far
    /// larger than the part meant to be tapped. Taken at each fit; a box collider only.
    struct Area {
        eng::Vec2 centre, size;
    };
    std::optional<Area> touchArea;

    /// Grows the button by `k` about its middle, its rest size and touch area with it (bigger
    /// targets); a button grows once, however often it is asked.
    void grow(float k);

  private:
    bool _visible = false;
    bool grown_ = false;
};
