#pragma once
// The audio source component: a clip and its playback settings on a scene object.
#include "platform/audio/AudioSystem.h"
#include "platform/core/Object.h"
#include "platform/core/Reflect.h"
#include "platform/core/System.h"

#include <memory>

namespace eng {

/// Holds the engine's audio output; advances it once a frame in real time.
class AudioHost : public System {
  public:
    explicit AudioHost(bool headless);
    ~AudioHost() override;
    void afterUpdate() override;
    AudioSystem& audio() { return audio_; }
    const AudioSystem& audio() const { return audio_; }

  private:
    AudioSystem audio_;
};

class AudioSourceComponent : public Component {
  public:
    AudioSourceComponent();
    const char* typeName() const override { return "AudioSource"; }
    void reflect(Reflector& r) override;
    void Awake() override;

    ClipRef clip() const { return clip_; }
    void setClip(const ClipRef& c);
    float volume() const { return volume_; }
    void setVolume(float v);
    bool loop() const { return loop_; }
    void setLoop(bool l);
    bool playOnAwake() const { return playOnAwake_; }

    void play();
    void stop();
    void pause();
    void unpause();
    bool isPlaying() const;
    float clipLength() const;

  private:
    AudioSource* source();
    ClipRef clip_;
    float volume_ = 1;
    bool loop_ = false;
    bool playOnAwake_ = false;
    std::unique_ptr<AudioSource> source_;
};

} // namespace eng
