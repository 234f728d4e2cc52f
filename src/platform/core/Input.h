#pragma once
// Per-frame input state: the primary pointer (mouse or first touch), the touch list with
// phases, the back key and the scroll axis. Backends and tests feed raw events between frames;
// beginFrame() turns them into this frame's state. Screen positions are pixels with the origin
// at the bottom-left corner, y up.
#include "platform/core/Math.h"

#include <string>
#include <vector>

namespace eng {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vec2 position;
    TouchPhase phase = TouchPhase::Began;
};

class Input {
  public:
    // ---- Reading (game code) ----
    Vec3 mousePosition() const { return {pointer_.x, pointer_.y, 0}; }
    bool getMouseButtonDown(int button) const { return button == 0 && down_; }
    bool getMouseButton(int button) const { return button == 0 && held_; }
    bool getMouseButtonUp(int button) const { return button == 0 && up_; }
    int touchCount() const { return static_cast<int>(touches_.size()); }
    const Touch& getTouch(int i) const { return touches_.at(static_cast<size_t>(i)); }
    const std::vector<Touch>& touches() const { return touches_; }
    /// The back key (Escape, the phone's back button) went down in this frame.
    bool backKeyDown() const { return backDown_; }
    bool fullscreenKeyDown() const { return fullscreenDown_; }
    /// Axis by name; "Mouse ScrollWheel" is the scroll amount of this frame (positive = up).
    float getAxis(const std::string& name) const;
    bool multiTouchEnabled() const { return multiTouch_; }
    void setMultiTouchEnabled(bool on) { multiTouch_ = on; }

    // ---- Feeding (backends, tests) ----
    void pointerDown(Vec2 screen);
    void pointerMove(Vec2 screen);
    void pointerUp(Vec2 screen);
    void touchDown(int finger, Vec2 screen);
    void touchMove(int finger, Vec2 screen);
    void touchUp(int finger, Vec2 screen, bool canceled = false);
    void backKey() { pending_.push_back({Ev::Back, 0, {}, 0}); }
    void fullscreenKey() { pending_.push_back({Ev::Fullscreen, 0, {}, 0}); }
    void scroll(float amount) { pending_.push_back({Ev::Scroll, 0, {}, amount}); }

    /// Applies the events fed since the last frame.
    void beginFrame();
    void reset() { *this = Input(); }

  private:
    enum class Ev { PDown, PMove, PUp, TDown, TMove, TUp, TCancel, Back, Fullscreen, Scroll };
    struct Event {
        Ev kind;
        int finger;
        Vec2 pos;
        float amount;
    };
    Touch* findTouch(int finger);

    std::vector<Event> pending_;
    std::vector<Touch> touches_;
    Vec2 pointer_;
    bool down_ = false, held_ = false, up_ = false;
    bool backDown_ = false, fullscreenDown_ = false;
    float scroll_ = 0;
    bool multiTouch_ = false;
    int primaryFinger_ = -1;
};

} // namespace eng
