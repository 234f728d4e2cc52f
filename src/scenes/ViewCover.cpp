/*
 * Computes the camera's world rectangle, compares it with the last one seen, and sizes colliders
 * from it.
 */
#include "scenes/ViewCover.h"

#include "platform/core/Camera.h"
#include "platform/scene/Physics.h"
#include "scenes/MPopup.h"
#include "scenes/ParentalGate.h"

#include <cmath>

namespace scenes {

eng::Rect cameraView() {
    const eng::Camera* cam = eng::Camera::main();
    if (!cam) return {};
    // orthographicSize is half the height: 5 at aspect 1.5 gives a view 10 high and 15 wide.
    const float h = cam->orthographicSize * 2, w = h * cam->aspect();
    const eng::Vec3 c = cam->transform().position();
    return {c.x - w / 2, c.y - h / 2, w, h};
}

bool overlayUp() {
    return MPopup::shown || ParentalGate::isOpen();
}

bool ViewWatch::changed() {
    const eng::Rect now = cameraView();
    // Without seen_, a first view that is empty would equal the initial view_ and go unreported.
    if (seen_ && now == view_) return false;
    view_ = now;
    seen_ = true;
    return true;
}

void coverView(eng::BoxCollider2D& box, const eng::Rect& view) {
    const eng::Vec3 s = box.transform().lossyScale();
    // A mirrored object has a negative scale, and a zero one would divide by zero, so it counts as
    // 1.
    const float sx = std::abs(s.x) > 0 ? std::abs(s.x) : 1, sy = std::abs(s.y) > 0 ? std::abs(s.y) : 1;
    box.offset = {0, 0};
    box.size = {2 * view.width / sx, 2 * view.height / sy};
}

} // namespace scenes
