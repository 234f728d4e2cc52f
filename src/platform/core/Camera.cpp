/*
 * Converts points between screen pixels, viewport fractions and world units for a camera that
 * looks along +z. The screen conversions scale by the screen size and go through the viewport
 * ones, which use the transform's position but no rotation.
 */
#include "platform/core/Camera.h"

#include "platform/core/Engine.h"
#include "platform/core/Reflect.h"

namespace eng {

void Camera::reflect(Reflector& r) {
    r.field("orthographicSize", orthographicSize);
    r.field("backgroundColor", backgroundColor);
}

Camera* Camera::main() {
    return Engine::instance().findObjectOfType<Camera>();
}

float Camera::aspect() const {
    const Engine& e = Engine::instance();
    // A window without height counts as square, which avoids a division by zero.
    return e.screenHeight() > 0 ? static_cast<float>(e.screenWidth()) / static_cast<float>(e.screenHeight())
                                : 1.f;
}

Vec3 Camera::viewportToWorldPoint(Vec3 v) const {
    Vec3 p = transform().position();
    const float h = orthographicSize, w = orthographicSize * aspect();
    // Viewport 0..1 is stretched to -1..1 around the camera: with size 5 and aspect 2, x = 0.75
    // lands 5 units right of centre.
    return {p.x + (v.x * 2 - 1) * w, p.y + (v.y * 2 - 1) * h, p.z + v.z};
}

Vec3 Camera::worldToViewportPoint(Vec3 world) const {
    Vec3 p = transform().position();
    const float h = orthographicSize, w = orthographicSize * aspect();
    return {((world.x - p.x) / w + 1) * 0.5f, ((world.y - p.y) / h + 1) * 0.5f, world.z - p.z};
}

Vec3 Camera::screenToWorldPoint(Vec3 s) const {
    const Engine& e = Engine::instance();
    return viewportToWorldPoint(
        {s.x / static_cast<float>(e.screenWidth()), s.y / static_cast<float>(e.screenHeight()), s.z});
}

Vec3 Camera::worldToScreenPoint(Vec3 world) const {
    const Engine& e = Engine::instance();
    Vec3 v = worldToViewportPoint(world);
    return {v.x * static_cast<float>(e.screenWidth()), v.y * static_cast<float>(e.screenHeight()), v.z};
}

Ray Camera::screenPointToRay(Vec3 s) const {
    return {screenToWorldPoint({s.x, s.y, nearClip}), {0, 0, 1}};
}

} // namespace eng
