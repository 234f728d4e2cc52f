#pragma once
// The orthographic camera. It looks along +z; its orthographic size is half the view height in
// world units, and the view covers the whole screen. Screen points are pixels with the origin at
// the bottom-left corner; viewport points run 0..1 over the screen.
#include "platform/core/Object.h"

namespace eng {

struct Ray {
    Vec3 origin;
    Vec3 direction;
};

class Camera : public Component {
  public:
    const char* typeName() const override { return "Camera"; }
    void reflect(Reflector& r) override;

    float orthographicSize = 5;
    Color backgroundColor{0.19f, 0.3f, 0.47f, 1};
    float nearClip = 0.3f;

    /// The first active, enabled camera of the scene (null when there is none).
    static Camera* main();

    float aspect() const;
    Vec3 screenToWorldPoint(Vec3 screen) const;
    Vec3 worldToScreenPoint(Vec3 world) const;
    Vec3 viewportToWorldPoint(Vec3 viewport) const;
    Vec3 worldToViewportPoint(Vec3 world) const;
    Ray screenPointToRay(Vec3 screen) const;
};

} // namespace eng
