/*
 * Turns raw events queued between frames into input state that holds still for a whole frame. The
 * feeding methods only append to pending_, so nothing the game reads changes until beginFrame()
 * replays the queue in arrival order and clears it. Touches drive the pointer too: the finger held
 * in primaryFinger_ copies its press, moves and release into the pointer fields, so code that
 * reads only the mouse also works with touch.
 */
#include "platform/core/Input.h"

#include <algorithm>

namespace eng {

float Input::getAxis(const std::string& name) const {
    return name == "Mouse ScrollWheel" ? scroll_ : 0.f;
}

void Input::pointerDown(Vec2 p) {
    pending_.push_back({Ev::PDown, 0, p, 0});
}
void Input::pointerMove(Vec2 p) {
    pending_.push_back({Ev::PMove, 0, p, 0});
}
void Input::pointerUp(Vec2 p) {
    pending_.push_back({Ev::PUp, 0, p, 0});
}
void Input::touchDown(int f, Vec2 p) {
    pending_.push_back({Ev::TDown, f, p, 0});
}
void Input::touchMove(int f, Vec2 p) {
    pending_.push_back({Ev::TMove, f, p, 0});
}
void Input::touchUp(int f, Vec2 p, bool canceled) {
    pending_.push_back({canceled ? Ev::TCancel : Ev::TUp, f, p, 0});
}

Touch* Input::findTouch(int finger) {
    for (Touch& t : touches_)
        if (t.fingerId == finger) return &t;
    return nullptr;
}

void Input::beginFrame() {
    // Touches that ended last frame leave the list; the others rest until they move.
    std::erase_if(touches_, [](const Touch& t) {
        return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
    });
    for (Touch& t : touches_)
        t.phase = TouchPhase::Stationary;
    // These flags last one frame, while held_ and pointer_ carry over, so a held button stays held
    // without new events.
    down_ = up_ = backDown_ = fullscreenDown_ = false;
    scroll_ = 0;

    for (const Event& e : pending_) {
        switch (e.kind) {
        case Ev::PDown:
            pointer_ = e.pos;
            down_ = held_ = true;
            break;
        case Ev::PMove:
            pointer_ = e.pos;
            break;
        case Ev::PUp:
            pointer_ = e.pos;
            // A release without a press gives no up flag. A press and release queued together
            // leave down_ and up_ true and held_ false, so a quick click still shows.
            if (held_) up_ = true;
            held_ = false;
            break;
        case Ev::TDown: {
            // With multi-touch off only the first finger is seen, as on a phone.
            if (!multiTouch_ && !touches_.empty() && !findTouch(e.finger)) break;
            if (Touch* t = findTouch(e.finger)) {
                t->phase = TouchPhase::Began;
                t->position = e.pos;
            } else {
                touches_.push_back({e.finger, e.pos, TouchPhase::Began});
            }
            // The role passes on only at a new press: with fingers 3 and 5 down, lifting 3 does
            // not promote 5, but the next finger to land takes over.
            if (primaryFinger_ < 0) {
                primaryFinger_ = e.finger;
                pointer_ = e.pos;
                down_ = held_ = true;
            }
            break;
        }
        case Ev::TMove:
            if (Touch* t = findTouch(e.finger)) {
                // A finger that lands and moves within one batch stays Began, so its start is not
                // hidden from readers.
                if (t->phase != TouchPhase::Began) t->phase = TouchPhase::Moved;
                t->position = e.pos;
            }
            if (e.finger == primaryFinger_) pointer_ = e.pos;
            break;
        case Ev::TUp:
        case Ev::TCancel:
            if (Touch* t = findTouch(e.finger)) {
                t->phase = e.kind == Ev::TUp ? TouchPhase::Ended : TouchPhase::Canceled;
                t->position = e.pos;
            }
            if (e.finger == primaryFinger_) {
                primaryFinger_ = -1;
                pointer_ = e.pos;
                if (held_) up_ = true;
                held_ = false;
            }
            break;
        case Ev::Back:
            backDown_ = true;
            break;
        case Ev::Fullscreen:
            fullscreenDown_ = true;
            break;
        case Ev::Scroll:
            scroll_ += e.amount;
            break;
        }
    }
    pending_.clear();
}

} // namespace eng
