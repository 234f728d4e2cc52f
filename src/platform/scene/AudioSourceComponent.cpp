/*
 * Connects scene objects to the engine's audio output. The component keeps clip, volume and loop
 * in its own fields and makes the real AudioSource only when something first needs it, through
 * source(). Setters write the field first and then forward to the source, so settings made while
 * there is no AudioHost are kept and applied once a source can be made.
 */
#include "platform/scene/AudioSourceComponent.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace eng {

namespace {
// The audio output of the engine that is running now (none outside of a runtime).
AudioSystem* output() {
    AudioHost* h = Engine::instance().system<AudioHost>();
    return h ? &h->audio() : nullptr;
}
} // namespace

AudioHost::AudioHost(bool headless) {
    if (headless)
        audio_.initHeadless();
    else
        audio_.init();
}

AudioHost::~AudioHost() = default;

void AudioHost::afterUpdate() {
    audio_.update(Engine::instance().unscaledDeltaTime());
}

AudioSourceComponent::AudioSourceComponent() = default;

void AudioSourceComponent::reflect(Reflector& r) {
    r.field("clip", clip_);
    r.field("volume", volume_);
    r.field("loop", loop_);
    r.field("playOnAwake", playOnAwake_);
}

// Returns null while no AudioHost is running, so callers test the result; since nothing is stored
// then, the next call tries again.
AudioSource* AudioSourceComponent::source() {
    if (!source_) {
        AudioSystem* sys = output();
        if (!sys) return nullptr;
        source_ = std::make_unique<AudioSource>(*sys);
        // The fields are copied in only at creation; afterwards changes reach the source through
        // the setters.
        source_->setClip(clip_.clip);
        source_->setVolume(volume_);
        source_->setLoop(loop_);
    }
    return source_.get();
}

void AudioSourceComponent::Awake() {
    if (playOnAwake_) play();
}

void AudioSourceComponent::setClip(const ClipRef& c) {
    clip_ = c;
    if (AudioSource* s = source()) s->setClip(c.clip);
}
void AudioSourceComponent::setVolume(float v) {
    // Clamped to 0..1 before it is stored, so 1.5 becomes 1 and volume() reports what the source
    // was given.
    volume_ = v < 0 ? 0 : (v > 1 ? 1 : v);
    if (AudioSource* s = source()) s->setVolume(volume_);
}
void AudioSourceComponent::setLoop(bool l) {
    loop_ = l;
    if (AudioSource* s = source()) s->setLoop(l);
}
void AudioSourceComponent::play() {
    if (AudioSource* s = source()) s->play();
}
void AudioSourceComponent::stop() {
    if (AudioSource* s = source()) s->stop();
}
void AudioSourceComponent::pause() {
    if (AudioSource* s = source()) s->pause();
}
void AudioSourceComponent::unpause() {
    if (AudioSource* s = source()) s->unpause();
}
bool AudioSourceComponent::isPlaying() const {
    // Does not go through source(): asking must not create one, and a source never made is not
    // playing.
    return source_ && source_->isPlaying();
}
float AudioSourceComponent::clipLength() const {
    // Read from the clip itself, so the length is known without an audio output.
    return clip_.clip ? clip_.clip->length() : 0.f;
}

} // namespace eng
