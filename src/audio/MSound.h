#pragma once
// A sound effect: an audio source on a scene object, registered class-wide so that one global
// volume reaches every live sound and all sounds can be stopped, paused and resumed together.
#include "platform/scene/AudioSourceComponent.h"

#include <memory>
#include <string>
#include <vector>

class MSound : public eng::Component {
  public:
    const char* typeName() const override { return "MSound"; }
    void reflect(eng::Reflector& r) override { r.field("localVolume", localVolume); }
    void Awake() override;
    void OnDestroy() override;

    float localVolume = 1;

    static float volume() { return _volume; }
    static void setVolume(float v);
    void play();
    void stop();
    static void stop(const std::string& name);
    static void stopAll();
    static void pauseAll();
    static void resumeAll();

    /// The registry (null until the first sound is created).
    static const std::vector<MSound*>* registry() { return sounds.get(); }
    static const std::vector<MSound*>* pausedList() { return soundsResume.get(); }
    static void resetForTests();
    eng::AudioSourceComponent* source() const;

  private:
    static inline std::unique_ptr<std::vector<MSound*>> sounds;
    static inline std::unique_ptr<std::vector<MSound*>> soundsResume;
    static inline float _volume = 0;
};
