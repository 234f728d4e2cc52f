#pragma once
// Value tweens in game time. A tween knows nothing of what it animates: its apply function gets
// the eased progress 0..1 and the caller's lambda maps it onto start and end values it captured.
//
// Callbacks (apply and completion) may add and cancel tweens, their own owner's too, while the
// tweener is updating: tweens added during an update start at the next one, cancelled tweens are
// skipped at once and removed after the pass.
#include "platform/tween/Easing.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace eng {

using TweenId = std::uint64_t; // 0 is never a valid id

struct TweenSpec {
    std::uint64_t owner = 0; // key for cancelOwner, e.g. a scene object's id
    float duration = 0;      // seconds of game time after the delay; 0 jumps straight to the end
    float delay = 0;         // seconds of game time before the first apply
    Ease ease = Ease::Linear;
    std::function<void(float)> apply; // receives eased progress; exactly 1 at the end
    std::function<void()> onComplete; // optional; runs after the final apply
};

class Tweener {
  public:
    Tweener() = default;
    Tweener(const Tweener&) = delete;
    Tweener& operator=(const Tweener&) = delete;

    /// Adds a tween; it first advances at the next update. Returns its id.
    TweenId add(TweenSpec spec);
    /// Ends a tween without its completion; false when it is unknown or already over.
    bool cancel(TweenId id);
    /// Ends every tween of `owner` without their completions; returns how many were ended.
    int cancelOwner(std::uint64_t owner);
    /// Ends every tween without completions.
    void clear();

    /// Advances every tween by dt seconds of game time. dt <= 0 holds everything: nothing is
    /// applied and nothing completes. Tweens finishing in one update complete in order of adding.
    void update(float dt);

    /// True while the tween is waiting or running.
    bool isActive(TweenId id) const;
    /// True while `owner` has a tween waiting or running.
    bool hasOwner(std::uint64_t owner) const;
    /// Tweens waiting or running.
    std::size_t size() const;

  private:
    struct Tween {
        TweenId id = 0;
        TweenSpec spec;
        double elapsed = 0;
        bool dead = false; // cancelled or completed; removed after the pass
    };
    void purge();

    // unique_ptr keeps a tween in place while its callbacks add tweens and grow the vector.
    std::vector<std::unique_ptr<Tween>> tweens_;
    TweenId nextId_ = 1;
    bool updating_ = false;
};

} // namespace eng
