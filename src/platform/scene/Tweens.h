#pragma once
// Value tweens on scene objects, in game time (time scale 0 holds them). A tween belongs to its
// object: destroying the object ends its tweens without calling their completions. A tween on the
// frame clock (`Options::frameClock`) runs in the frame's own time instead, which no time scale
// holds: for what comes and goes while the game is held (a popup that pauses it as it comes in).
#include "platform/core/Object.h"
#include "platform/core/System.h"
#include "platform/tween/Tweener.h"

#include <functional>

namespace eng {

class TweenHost : public System {
  public:
    TweenHost();
    ~TweenHost() override;
    void afterUpdate() override;
    void onObjectDestroyed(GameObject& o) override;
    Tweener& tweener() { return tweener_; }
    Tweener& frameTweener() { return frameTweener_; }

  private:
    Tweener tweener_;
    Tweener frameTweener_;
};

namespace tween {
struct Options {
    float delay = 0;
    Ease ease = Ease::Linear;
    std::function<void()> onComplete;
    /// In the frame's own time (unscaled) rather than game time.
    bool frameClock = false;
};
/// A tween of any value: `apply` gets the eased progress 0..1 (exactly 1 at the end).
TweenId value(GameObject& o, float duration, Options opt, std::function<void(float)> apply);
/// Fades the material alpha of every renderer of `o` and its descendants to `alpha`.
TweenId alpha(GameObject& o, float alpha, float duration, Options opt = {});
/// Fades the material colour of every renderer of `o` and its descendants to `color`.
TweenId color(GameObject& o, Color color, float duration, Options opt = {});
/// Moves `o` to a world position.
TweenId move(GameObject& o, Vec3 to, float duration, Options opt = {});
/// Scales `o` to a local scale.
TweenId scale(GameObject& o, Vec3 to, float duration, Options opt = {});
/// Ends every tween of `o` without completions.
void cancel(GameObject& o);
bool isTweening(const GameObject& o);
/// Sets the material colour of `o` and its descendants at once.
void setColorNow(GameObject& o, Color c);
void setAlphaNow(GameObject& o, float a);
} // namespace tween

} // namespace eng
