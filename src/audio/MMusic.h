#pragma once
// Background music. The first music object of a name survives every scene load; later copies
// of the same name remove themselves. Every frame the kept one switches its clip by scene. Music
// that arrives after the start (the browser's later part) is read again when it has arrived.
#include "platform/scene/AudioSourceComponent.h"

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class MMusic : public eng::Component {
  public:
    const char* typeName() const override { return "MMusic"; }
    void reflect(eng::Reflector& r) override;
    void Awake() override;
    void Update() override;
    /// A kept music object that is destroyed leaves the registry, so no pointer to it stays
    /// behind and a later copy of the same name is kept instead.
    void OnDestroy() override;

    eng::ClipRef menuMusic;
    std::vector<std::string> sceneName;
    std::vector<eng::ClipRef> sceneMusic;
    std::map<std::string, eng::ClipRef> clipDictionary;

    static float volume() { return _volume; }
    static void setVolume(float v);
    void play();
    static void stop(const std::string& name);
    static void stopAll();

    static const std::unordered_map<std::string, MMusic*>* registry() { return musics.get(); }
    static void resetForTests();

  private:
    eng::AudioSourceComponent* source() const;
    void buildDictionary();
    int arrival_ = 0; // the listener for music that arrives after the start (eng::parts)
    static inline std::unique_ptr<std::unordered_map<std::string, MMusic*>> musics;
    static inline float _volume = 0;
};
