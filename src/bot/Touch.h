#pragma once
// Touches made by code, as a player makes them: screen points of what is in the scene, and one
// finger that presses, slides and lifts through the engine's input, a frame at a time. Shared by
// the play bot and the tests, so that both touch the game the same way.
#include "platform/core/Math.h"

#include <functional>
#include <string>

namespace eng {
class Driver;
class GameObject;
} // namespace eng

namespace bot {

/// Screen pixels of a world point through the main camera (the origin when there is none).
eng::Vec2 screenOf(eng::Vec3 world);
/// Screen pixels of an object's position.
eng::Vec2 screenOf(const eng::GameObject& o);
/// Where a finger touches an object: the centre of its collider, else its position.
eng::Vec2 touchPoint(const eng::GameObject& o);
/// Whether a point lies on the screen, a pixel in from its edges.
bool onScreen(eng::Vec2 p);
/// World offset from the pointer of a held instrument's working end (its circle collider): the
/// game hangs the instrument half a unit left of and above the finger.
eng::Vec3 tipOffset(const eng::GameObject& instrument);
/// The pointer's screen point that puts a held instrument's working end on `world`.
eng::Vec2 pointerFor(const eng::GameObject& instrument, eng::Vec3 world);

/// One finger on the screen. It is either the mouse pointer or finger 0 of the touch screen; the
/// two reach the game by different paths (one pointer versus a count of touches).
class Finger {
  public:
    enum class Kind { Pointer, Touch };
    /// `frame` runs one frame and returns false once the run must stop; it may be empty for a
    /// caller that runs its frames itself and only presses, moves and lifts.
    Finger(Kind kind, std::function<bool()> frame);
    /// The mouse pointer of a headless test driver.
    explicit Finger(eng::Driver& driver);

    void press(eng::Vec2 screen) const;
    void moveTo(eng::Vec2 screen) const;
    void release(eng::Vec2 screen) const;
    /// Runs `n` frames; false when the run stopped.
    bool frames(int n) const;

    /// Press, a frame, lift, then `settle` frames.
    void tap(eng::Vec2 screen, int settle = 1) const;
    /// Taps the first object of that name at its position; false when there is none.
    bool tapObject(const std::string& name, int settle = 1) const;
    /// Moves the pressed finger from `from` by `by` in `steps` even steps, a frame each; false
    /// when the run stopped on the way.
    bool slide(eng::Vec2 from, eng::Vec2 by, int steps) const;
    /// Press at `from`, a frame, slide by `by` in `steps` steps, lift there, then `settle` frames.
    void stroke(eng::Vec2 from, eng::Vec2 by, int steps, int settle = 1) const;
    /// The same stroke from one point to another.
    void drag(eng::Vec2 from, eng::Vec2 to, int steps, int settle = 1) const;

  private:
    void strokeTo(eng::Vec2 from, eng::Vec2 by, int steps, eng::Vec2 end, int settle) const;

    Kind kind_;
    std::function<bool()> frame_;
};

} // namespace bot
