#pragma once
// Something drawn over the running scene that takes the player's whole attention (a popup, the
// parental gate, an advertisement). The component on the overlay's root object:
//
// - registers the overlay as up from its Awake until its OnDestroy. The one on top is the one of
//   the highest `rank`, the newest among equals: an overlay of a lower rank that opens later goes
//   under (its pictures draw under the other's too). While one is up, pointer presses go only to
//   colliders of the topmost overlay's object tree (the pointer delivery in Physics.cpp), so the
//   scene under it gets none;
// - at most one overlay of each `kind` is up at a time: `mayOpen(kind)` is what an opener asks;
// - switches off the scene's screen-space texts (which draw over every picture) when it comes up
//   and switches those same texts on again when it goes, scene loads included;
// - follows the main camera's view: whenever that moves, zooms or changes shape (and the first
//   time) it calls `onFit` with the new view and then grows `cover`, if set, to take every touch
//   over it.
//
// Game code asks `anyUp()` instead of asking each kind of overlay.
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/core/Reflect.h"

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace eng {

class BoxCollider2D;

/// The rectangle the main camera shows now, in world units (empty without a camera).
Rect cameraView();

/// Remembers the view of the last fit.
class ViewWatch {
  public:
    /// True on the first call and whenever the camera's view differs from the one last seen.
    bool changed();
    const Rect& view() const { return view_; }

  private:
    Rect view_{};
    bool seen_ = false;
};

/// Sizes `box` (centred on its object, which sits on the view's centre) to twice the view in
/// each direction, in the object's own units: a touch anywhere on the screen lands on it even
/// in the frame after the camera changed.
void coverView(BoxCollider2D& box, const Rect& view);

class Overlay : public Component {
  public:
    Overlay() = default;
    Overlay(std::string ofKind, int atRank) : kind(std::move(ofKind)), rank(atRank) {}
    ~Overlay() override;
    const char* typeName() const override { return "Overlay"; }
    void reflect(Reflector& r) override;

    /// Overlays of one kind exclude each other; different kinds may stack.
    std::string kind;
    /// Place in the stack: higher lies above lower whenever either opened.
    int rank = 0;
    /// A collider on the overlay sized to the view at every fit (may be null).
    BoxCollider2D* cover = nullptr;
    /// Lays the overlay out for a view (world units); called before `cover` is sized.
    std::function<void(const Rect& view)> onFit;

    /// The overlay on `o`: the one it has (set up in its template), or a new one of `kind` and
    /// `rank`, which comes up at once on an awake object.
    static Overlay& on(GameObject& o, std::string kind, int rank);

    /// The topmost overlay that is up, or null.
    static Overlay* top();
    static bool anyUp() { return top() != nullptr; }
    /// The newest overlay of `kind` that is up, or null.
    static Overlay* topOf(std::string_view kind);
    /// False while an overlay of `kind` is up.
    static bool mayOpen(std::string_view kind) { return topOf(kind) == nullptr; }

    /// Up: from its Awake until its OnDestroy, while enabled on an active object.
    bool up() const;
    /// Fits to the camera's view if it changed since the last fit (always with `force`).
    void refit(bool force = false);
    const Rect& view() const { return view_.view(); }

    void Awake() override;
    void Update() override;
    /// After the scene's own screen-size check, which may zoom and move the camera.
    void OnGUI() override;
    void OnDestroy() override;

  private:
    void hideScreenTexts();
    void restoreScreenTexts();

    ViewWatch view_;
    bool listed_ = false;
    std::vector<Overlay*>* stack_ = nullptr; // the engine's list it joined
    /// Screen texts this overlay switched off: their object and the component.
    std::vector<std::pair<ObjectId, const Component*>> hiddenTexts_;
};

} // namespace eng
