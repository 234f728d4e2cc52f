/*
 * Keeps the sounds that have awakened in one class-wide list, so a volume change, stop or pause
 * can walk over them all. The list is made by the first Awake(), so the static calls return early
 * before that. pauseAll() notes what it interrupted in a second list, which resumeAll() plays
 * again and empties.
 */
#include "audio/MSound.h"

#include <algorithm>

eng::AudioSourceComponent* MSound::source() const {
    return gameObject().getComponent<eng::AudioSourceComponent>();
}

void MSound::setVolume(float v) {
    _volume = v;
    if (!sounds) return;
    soundsResume = std::make_unique<std::vector<MSound*>>();
    // The bare global value; the product with localVolume returns at each sound's next play.
    for (MSound* s : *sounds)
        if (auto* src = s->source()) src->setVolume(_volume);
}

void MSound::Awake() {
    if (!sounds) sounds = std::make_unique<std::vector<MSound*>>();
    if (auto* src = source()) src->setVolume(_volume * localVolume);
    // The search keeps a sound listed once even if Awake() runs again on it.
    if (std::find(sounds->begin(), sounds->end(), this) == sounds->end()) sounds->push_back(this);
}

void MSound::OnDestroy() {
    if (sounds && !sounds->empty()) std::erase(*sounds, this);
    // A destroyed sound must not be resumed later: drop it from the paused list too.
    if (soundsResume) std::erase(*soundsResume, this);
}

void MSound::play() {
    if (auto* src = source()) {
        src->setVolume(_volume * localVolume);
        src->play();
    }
}

void MSound::stop() {
    if (auto* src = source()) src->stop();
}

void MSound::stop(const std::string& name) {
    if (!sounds) return;
    for (MSound* s : *sounds)
        if (s->name() == name) {
            s->stop();
            return;
        }
}

void MSound::stopAll() {
    if (!sounds) return;
    for (MSound* s : *sounds)
        s->stop();
}

void MSound::pauseAll() {
    if (!sounds) return;
    if (!soundsResume) soundsResume = std::make_unique<std::vector<MSound*>>();
    // Noting just the sounds that are playing keeps silent ones from starting on resume, and a
    // second pause in a row adds no duplicates.
    for (MSound* s : *sounds)
        if (auto* src = s->source(); src && src->isPlaying()) {
            src->pause();
            soundsResume->push_back(s);
        }
}

void MSound::resumeAll() {
    if (!soundsResume) return;
    for (MSound* s : *soundsResume)
        s->play();
    soundsResume->clear();
}

void MSound::resetForTests() {
    sounds.reset();
    soundsResume.reset();
    _volume = 0;
}
