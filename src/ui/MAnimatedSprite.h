#pragma once
// A flip-book animation over the sprite renderer of its object: a range of frame numbers or an
// explicit sequence, looping or once with a completion callback. Frame numbers are 1-based; the
// underscored fields hold 0-based indexes. The frame shown is derived from the total time played,
// so a slow frame skips pictures rather than slowing the animation.
#include "platform/render/Sprite.h"
#include "ui/MSprite.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class MAnimatedSprite : public MSprite {
  public:
    using Func = std::function<void(MAnimatedSprite&)>;

    const char* typeName() const override { return "MAnimatedSprite"; }
    void reflect(eng::Reflector& r) override;

    std::vector<eng::SpriteRef> frames;
    float fps = 12;
    /// Range played at start-up; -1 = none.
    int firstFrame = -1;
    int lastFrame = -1;
    /// Frame numbers played at start-up; empty = none.
    std::vector<int> framesSequence;
    bool once = false;
    eng::SpriteRenderer* sr = nullptr;
    bool playing = false;
    /// While true, frames do not advance (pause() sets it, resume() clears it).
    bool paused = false;
    /// Seconds played so far; never reset.
    float time = 0;
    /// The sequence being played; while set, the range is not used.
    std::optional<std::vector<int>> sequence;
    /// Kept with the other state; nothing reads or writes it.
    int _framesTotal = 0;

    void Start() override;
    void Update() override;

    /// Plays startFrame..endFrame (inclusive, 1-based); endFrame <= 0 means the last frame. The
    /// completion is stored only when playOnce is true. Does not clear a sequence still set.
    void play(int startFrame, int endFrame, bool playOnce, Func complete = {});
    /// Plays the given frame numbers in order.
    void play(const std::vector<int>& frameNumbers, bool playOnce, Func complete = {});
    void stop(bool complete);
    void completeOnce();
    /// Shows the frame clamped to 1..framesTotal; does not change `playing`.
    void gotoAndStop(int frame);
    void reset() { gotoAndStop(1); }
    void showCurrentFrame();
    /// Drops the sequence and the frames and destroys the object.
    void dispose();
    void pause() { paused = true; }
    void resume() { paused = false; }

    int currentFrame() const { return _current + 1; }
    int framesTotal() const { return static_cast<int>(frames.size()); }

  private:
    void fireComplete();
    void finishSequence();
    /// True once the current play has lasted `frameCount` frames' time.
    bool playedFor(size_t frameCount) const;

    Func _complete;
    int _current = 0;
    int _startFrame = 0;
    int _endFrame = 0;
    /// `time` when the current play began.
    float _playStart = 0;
    std::shared_ptr<const eng::Sprite> _currentFrame;
};
