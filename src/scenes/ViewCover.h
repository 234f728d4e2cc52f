#pragma once
// What the overlays (popups, the parental gate, the advertisement) share: the main camera's view
// as it is now, a watch that tells when that view moved, zoomed or changed shape, and a box
// collider grown to take every touch over it. An overlay refits whenever the watch says so, so it
// covers the view whatever moves the camera (a resize, a clamp) while it is up.
#include "platform/core/Math.h"

namespace eng {
class BoxCollider2D;
}

namespace scenes {

/// The rectangle the main camera shows now, in world units (empty without a camera).
eng::Rect cameraView();

/// True while a popup or the parental gate is up: the camera stays where it is under them.
bool overlayUp();

/// Remembers the view of the last fit.
class ViewWatch {
  public:
    /// True on the first call and whenever the camera's view differs from the one last seen.
    bool changed();
    const eng::Rect& view() const { return view_; }

  private:
    eng::Rect view_{};
    bool seen_ = false;
};

/// Sizes `box` (centred on its object, which sits on the view's centre) to twice the view in
/// each direction, in the object's own units: a touch anywhere on the screen lands on it even
/// in the frame after the camera changed.
void coverView(eng::BoxCollider2D& box, const eng::Rect& view);

} // namespace scenes
