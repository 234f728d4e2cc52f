/*
 * Plays background music through the audio source on each component's object, with a static map
 * from object name to component deciding which copy counts. Awake enters that map or destroys its
 * own object, Update picks a clip by the scene's name, and the static calls reach the sources by
 * walking the map. The scene dictionary is derived from two parallel lists, so it is rebuilt when
 * their clips are reloaded.
 */
#include "audio/MMusic.h"
#include "platform/core/Engine.h"

#include "platform/core/Parts.h"

#include <algorithm>

eng::AudioSourceComponent* MMusic::source() const {
    return gameObject().getComponent<eng::AudioSourceComponent>();
}

void MMusic::reflect(eng::Reflector& r) {
    r.field("menuMusic", menuMusic);
    r.field("sceneName", sceneName);
    r.field("sceneMusic", sceneMusic);
}

void MMusic::setVolume(float v) {
    // Stored before the map is checked, so a volume set before the first music wakes is still
    // applied by its Awake.
    _volume = v;
    if (!musics) return;
    for (auto& [name, m] : *musics)
        if (auto* src = m->source()) src->setVolume(_volume);
}

void MMusic::buildDictionary() {
    clipDictionary.clear();
    // Lists of unequal length are cut to the shorter: three names and two clips give at most two
    // entries.
    const size_t n = std::min(sceneName.size(), sceneMusic.size());
    for (size_t i = 0; i < n; ++i)
        // The first pair of a repeated name wins, as a lookup in order would find it.
        if (!sceneName[i].empty() && sceneMusic[i] && !clipDictionary.count(sceneName[i]))
            clipDictionary[sceneName[i]] = sceneMusic[i];
}

void MMusic::Awake() {
    buildDictionary();
    if (!musics) musics = std::make_unique<std::unordered_map<std::string, MMusic*>>();
    eng::AudioSourceComponent* src = source();
    if (src) src->setVolume(_volume);
    // A duplicate returns before it registers a listener, so its arrival_ stays 0 and OnDestroy
    // has nothing to forget.
    if (musics->count(name())) {
        if (src) src->stop();
        eng::Engine::instance().destroy(gameObject());
        return;
    }
    (*musics)[name()] = this;
    eng::Engine::instance().dontDestroyOnLoad(gameObject());
    // The source's own clip becomes the menu music, whatever reflect read into the field.
    menuMusic = src ? src->clip() : eng::ClipRef{};
    // In the browser the music arrives after the first frame: its clips are read again then, and
    // Update starts the scene's music.
    arrival_ = eng::parts::onArrival([this] {
        auto reload = [](eng::ClipRef& c) {
            if (!c.clip && !c.path.empty()) c = eng::ClipRef::load(c.path);
        };
        reload(menuMusic);
        for (eng::ClipRef& c : sceneMusic)
            reload(c);
        buildDictionary();
    });
}

void MMusic::OnDestroy() {
    if (arrival_) eng::parts::forget(arrival_);
    // Only the kept component owns its entry; a duplicate that removes itself leaves it alone.
    if (!musics) return;
    std::erase_if(*musics, [this](const auto& entry) { return entry.second == this; });
}

void MMusic::Update() {
    if (!musics) return;
    if (auto it = musics->find(name()); it == musics->end() || it->second != this) return;
    const std::string& scene = eng::Engine::instance().sceneName();
    eng::ClipRef target;
    if (scene == "Menu") {
        target = menuMusic;
    } else if (auto it = clipDictionary.find(scene); it != clipDictionary.end()) {
        target = it->second;
    } else {
        return;
    }
    eng::AudioSourceComponent* src = source();
    if (!src) return;
    // Only a different clip starts playing, so scenes that share one go on without a break, and
    // music halted by stop() stays silent until another clip is wanted or play() is called.
    if (src->clip().clip != target.clip) {
        src->setClip(target);
        src->play();
    }
}

void MMusic::play() {
    if (auto* src = source()) src->play();
}

void MMusic::stop(const std::string& name) {
    if (!musics) return;
    for (auto& [n, m] : *musics)
        if (n == name) {
            if (auto* src = m->source()) src->stop();
            return;
        }
}

void MMusic::stopAll() {
    if (!musics) return;
    for (auto& [n, m] : *musics)
        if (auto* src = m->source()) src->stop();
}

void MMusic::resetForTests() {
    musics.reset();
    _volume = 0;
}
