// The play bot for drivers that run the frames: the browser's (a piece of a gesture a frame) and
// the desktop demo's (play() in real time).
#include "bot/PlayBot.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/scene/Runtime.h"

#include <chrono>
#include <thread>

namespace bot {

bool GesturePlayer::step() {
    if (over_) return false;
    eng::Input& in = eng::engine().input();
    if (wait_ > 0) {
        --wait_;
        return true;
    }
    if (next_ == 0) {
        gesture_ = PlayBot::nextGesture();
        if (gesture_.kind == PlayBot::Gesture::Wait) return idle();
        if (gesture_.what == "next level" && ++completed_ >= levels_) {
            eng::log::info("Autoplay: " + std::to_string(levels_) + " levels played");
            over_ = true;
            return false;
        }
        stalled_ = 0;
    }
    const auto& p = gesture_.points;
    switch (gesture_.kind) {
    case PlayBot::Gesture::Back:
        in.backKey();
        return finish(10);
    case PlayBot::Gesture::Tap:
        if (next_++ == 0) {
            finger_.press(p.front());
            return true;
        }
        finger_.release(p.front());
        return finish(10);
    case PlayBot::Gesture::Slide:
        if (next_ == 0)
            finger_.press(p.front());
        else if (next_ < p.size())
            finger_.moveTo(p[next_]);
        else {
            finger_.release(p.back());
            return finish(3);
        }
        ++next_;
        return true;
    case PlayBot::Gesture::Wait:
        break;
    }
    return true;
}

bool GesturePlayer::finish(int waitFrames) {
    next_ = 0;
    wait_ = waitFrames;
    return true;
}

bool GesturePlayer::idle() {
    // An advertisement waits 3 s for its close button; a minute with nothing to do is stuck.
    if (++stalled_ > 3600) {
        eng::log::error("Autoplay stopped: nothing to do in scene \"" + eng::engine().sceneName() + "\"");
        over_ = true;
        return false;
    }
    return true;
}

int runAutoplay(eng::Runtime& runtime, int levels) {
    using clock = std::chrono::steady_clock;
    auto next = clock::now();
    const auto tick = std::chrono::microseconds(16667);
    eng::engine().setUrlHandler(
        [](const std::string& url) { eng::log::info("Autoplay: not opening " + url); });
    PlayBot player([&] {
        runtime.frame(1.f / 60.f);
        next += tick;
        std::this_thread::sleep_until(next);
        if (clock::now() > next + 10 * tick) next = clock::now(); // do not race to catch up after a stall
        return !eng::engine().quitRequested();
    });
    const bool ok = player.play(levels);
    if (ok)
        eng::log::info("Autoplay: " + std::to_string(levels) + " levels played");
    else
        eng::log::error("Autoplay stopped: " + player.failure());
    // Let the last heal be seen before the window closes.
    player.frames(ok ? 120 : 0);
    return ok ? 0 : 1;
}

} // namespace bot
