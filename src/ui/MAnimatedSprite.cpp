#include "ui/MAnimatedSprite.h"

#include "platform/core/Engine.h"
#include "platform/scene/Renderers.h"

#include <algorithm>

void MAnimatedSprite::reflect(eng::Reflector& r) {
    r.field("frames", frames);
    r.field("fps", fps);
    r.field("firstFrame", firstFrame);
    r.field("lastFrame", lastFrame);
    r.field("framesSequence", framesSequence);
    r.field("once", once);
}

void MAnimatedSprite::Start() {
    sr = spriteRenderer();
    _current = 0;
    if (!framesSequence.empty())
        play(framesSequence, once);
    else if (firstFrame != -1 && lastFrame != -1)
        play(firstFrame, lastFrame, once);
    else
        showCurrentFrame();
}

void MAnimatedSprite::play(int startFrame, int endFrame, bool playOnce, Func complete) {
    _startFrame = startFrame - 1;
    playing = false;
    if (endFrame <= 0) endFrame = framesTotal();
    once = playOnce;
    _endFrame = endFrame - 1;
    // A looping play keeps the callback an earlier once-play left; it never stores its own.
    if (playOnce) _complete = std::move(complete);
    _current = _startFrame;
    _playStart = time;
    showCurrentFrame();
    playing = true;
}

void MAnimatedSprite::play(const std::vector<int>& frameNumbers, bool playOnce, Func complete) {
    sequence = frameNumbers;
    playing = false;
    if (sequence->empty()) return;
    const int f = sequence->front();
    if (f < 1 || f > framesTotal()) return;
    _current = f - 1;
    play(f, -1, playOnce, std::move(complete));
}

void MAnimatedSprite::stop(bool complete) {
    playing = false;
    if (complete) fireComplete();
}

void MAnimatedSprite::completeOnce() {
    playing = false;
    fireComplete();
}

void MAnimatedSprite::gotoAndStop(int frame) {
    _current = std::max(std::min(framesTotal() - 1, frame - 1), 0);
    showCurrentFrame();
}

void MAnimatedSprite::showCurrentFrame() {
    // Frame numbers are trusted by the callers; an index outside the frames shows nothing new.
    if (frames.empty() || _current < 0 || _current >= framesTotal()) return;
    const eng::SpriteRef& next = frames[static_cast<size_t>(_current)];
    if (next.sprite == _currentFrame) return;
    _currentFrame = next.sprite;
    if (_currentFrame && sr) sr->setSprite(next);
}

void MAnimatedSprite::dispose() {
    sequence.reset();
    frames.clear();
    eng::engine().destroy(gameObject());
}

void MAnimatedSprite::fireComplete() {
    if (!_complete) return;
    Func f = std::move(_complete);
    _complete = nullptr;
    f(*this);
}

void MAnimatedSprite::finishSequence() {
    playing = false;
    sequence.reset();
    fireComplete();
}

bool MAnimatedSprite::playedFor(size_t frameCount) const {
    // A little slack, so that steps of exactly one frame's time end it on the step they should.
    return (time - _playStart) * fps >= static_cast<float>(frameCount) - 1e-3f;
}

void MAnimatedSprite::Update() {
    if (paused || !playing) return;
    time += eng::engine().deltaTime();
    // The frame comes from the total time played, so a slow frame skips pictures.
    const long k = static_cast<long>(time * fps);
    if (sequence && !sequence->empty()) {
        const std::vector<int>& seq = *sequence;
        // A once-play that shows one picture throughout has no change of frame to end it: it ends
        // when its entries' time has passed.
        if (once && std::all_of(seq.begin(), seq.end(), [&](int e) { return e == seq.front(); })) {
            if (playedFor(seq.size())) finishSequence();
            return;
        }
        const long L = static_cast<long>(seq.size());
        const int entry = seq[static_cast<size_t>(k % L)];
        if (_current == entry - 1) {
            showCurrentFrame();
            return;
        }
        if (_current == seq.back() - 1 && once) {
            finishSequence();
            return;
        }
        if (entry >= 1 && entry <= framesTotal()) {
            _current = entry - 1;
            showCurrentFrame();
        } else {
            finishSequence();
        }
        return;
    }
    const long span = _endFrame - _startFrame + 1;
    if (span <= 0) return;
    if (span == 1 && once) { // one frame: no change of frame to end it, so its time does
        if (playedFor(1)) {
            playing = false;
            fireComplete();
        }
        return;
    }
    const int p = _startFrame + static_cast<int>(k % span);
    if (p == _current) {
        showCurrentFrame();
        return;
    }
    if (_current == _endFrame && once) {
        playing = false;
        fireComplete();
        return;
    }
    _current = p;
    showCurrentFrame();
}
