#include "platform/audio/AudioSystem.h"

#include "platform/audio/WebAudio.h"
#include "platform/core/Log.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

namespace eng {
namespace {
constexpr int kInitialChannels = 16;
constexpr int kChunkSize = 1024; // about 23 ms at 44.1 kHz: short enough for taps to feel instant

// SDL_mixer is one global mixer: only one system may hold it.
const AudioSystem* g_mixerHolder = nullptr;

// Maps 0..1 to SDL_mixer's 0..128 steps, rounded to nearest: 0.5 gives 64. The argument must not
// be NaN, which setVolume() sees to.
int mixVolume(float v) {
    return static_cast<int>(std::lround(v * MIX_MAX_VOLUME));
}
} // namespace

// ---- AudioSystem ----

AudioSystem::~AudioSystem() {
    // Sources are halted while the mixer is still open, then detached, so a source that outlives
    // the system no longer reaches into sources_.
    shutdown();
    for (AudioSource* s : sources_)
        s->system_ = nullptr;
}

AudioMode AudioSystem::init() {
    shutdown();
    if (g_mixerHolder) {
        log::error("Audio: the mixer is held by another audio system; running headless");
        initHeadless();
        return mode_;
    }
#ifdef __EMSCRIPTEN__
    // SDL's audio in the browser mixes on the main thread, where a long frame starves it.
    if (webaudio::available()) {
        mode_ = AudioMode::Browser;
        driver_ = "webaudio";
        clips_.reset(false);
        return mode_;
    }
#endif
    if (openMixer(nullptr)) return mode_;
    log::info("Audio: no output device, running silent");
    if (openMixer("dummy")) return mode_;
    initHeadless();
    return mode_;
}

void AudioSystem::initHeadless() {
    shutdown();
    mode_ = AudioMode::Headless;
    clips_.reset(false);
}

bool AudioSystem::openMixer(const char* driver) {
    // An override hint wins over an SDL_AUDIODRIVER variable that names a driver that failed.
    if (driver) SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, driver, SDL_HINT_OVERRIDE);
    const bool up = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    // The hint matters only during the init above; left set, it would force the dummy driver on
    // the next init() too.
    if (driver) SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    if (!up) return false;
    Mix_Init(MIX_INIT_OGG);
    if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, kChunkSize) != 0) {
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    const int channels = Mix_AllocateChannels(kInitialChannels);
    // The index in this table is the mixer channel number, so its size has to follow what
    // SDL_mixer really allocated.
    channelOwners_.assign(static_cast<std::size_t>(std::max(channels, 0)), nullptr);
    const char* name = SDL_GetCurrentAudioDriver();
    driver_ = name ? name : "";
    mode_ = AudioMode::Mixer;
    g_mixerHolder = this;
    clips_.reset(true);
    return true;
}

void AudioSystem::shutdown() {
    for (AudioSource* s : sources_)
        s->halt();
    // Cached chunks go before the mixer closes; those still held by sources are freed later,
    // which SDL_mixer allows once its channels are gone.
    clips_.reset(false);
    if (mode_ == AudioMode::Mixer && leaveOpen_) {
        Mix_HaltChannel(-1);
        Mix_HaltMusic();
        SDL_PauseAudio(1); // silent until the process ends; the mixer stays held
    } else if (mode_ == AudioMode::Mixer) {
        Mix_CloseAudio();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        g_mixerHolder = nullptr;
    }
    channelOwners_.clear();
    musicOwner_ = nullptr;
    driver_.clear();
    mode_ = AudioMode::Closed;
}

void AudioSystem::update(float dt) {
#ifdef __EMSCRIPTEN__
    if (mode_ == AudioMode::Browser) {
        for (AudioSource* s : sources_)
            if (s->state_ == AudioSource::State::Playing && s->voice_ && webaudio::ended(s->voice_))
                s->finished();
        return;
    }
#endif
    if (mode_ == AudioMode::Mixer) {
        // Ends are polled rather than taken from Mix_ChannelFinished: that callback runs on the
        // audio thread, where calling back into SDL_mixer or touching sources is not allowed.
        for (std::size_t ch = 0; ch < channelOwners_.size(); ++ch) {
            AudioSource* owner = channelOwners_[ch];
            if (owner && !Mix_Playing(static_cast<int>(ch))) owner->finished();
        }
        if (musicOwner_ && !Mix_PlayingMusic()) musicOwner_->finished();
        return;
    }
    if (mode_ != AudioMode::Headless || !(dt > 0)) return;
    for (AudioSource* s : sources_) {
        if (s->state_ != AudioSource::State::Playing) continue;
        s->elapsed_ += dt;
        const double length = s->clipLength();
        if (s->elapsed_ < length) continue;
        if (s->looping_)
            s->elapsed_ = length > 0 ? std::fmod(s->elapsed_, length) : 0.0;
        else
            s->finished();
    }
}

// Takes the lowest free slot, or doubles the table when it is full: 16 channels become 32 and the
// caller gets channel 16. A smaller growth than asked for is accepted; -1 means there was none at
// all.
int AudioSystem::acquireChannel(AudioSource* source) {
    auto free = std::find(channelOwners_.begin(), channelOwners_.end(), nullptr);
    if (free == channelOwners_.end()) {
        const int wanted = std::max(kInitialChannels, static_cast<int>(channelOwners_.size()) * 2);
        const int got = Mix_AllocateChannels(wanted);
        if (got <= static_cast<int>(channelOwners_.size())) return -1;
        const std::size_t old = channelOwners_.size();
        channelOwners_.resize(static_cast<std::size_t>(got), nullptr);
        free = channelOwners_.begin() + static_cast<std::ptrdiff_t>(old);
    }
    *free = source;
    return static_cast<int>(free - channelOwners_.begin());
}

void AudioSystem::releaseChannel(int channel) {
    if (channel >= 0 && static_cast<std::size_t>(channel) < channelOwners_.size())
        channelOwners_[static_cast<std::size_t>(channel)] = nullptr;
}

// ---- AudioSource ----

AudioSource::AudioSource(AudioSystem& system) : system_(&system) {
    system.sources_.push_back(this);
}

AudioSource::~AudioSource() {
    halt();
    if (system_) std::erase(system_->sources_, this);
}

void AudioSource::setClip(std::shared_ptr<AudioClip> clip) {
    // The old clip may be freed by the assignment below, so nothing may still be playing its
    // chunk.
    halt();
    clip_ = std::move(clip);
}

void AudioSource::setVolume(float volume) {
    volume_ = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
    if (channel_ >= 0) Mix_Volume(channel_, mixVolume(volume_));
    if (music_) Mix_VolumeMusic(mixVolume(volume_));
#ifdef __EMSCRIPTEN__
    if (voice_) webaudio::volume(voice_, volume_);
#endif
}

void AudioSource::play() {
    halt();
    if (!system_ || !clip_) return;
    looping_ = loop_;
    switch (system_->mode_) {
    case AudioMode::Closed:
        return;
    case AudioMode::Headless:
        state_ = State::Playing;
        return;
    case AudioMode::Browser: {
#ifdef __EMSCRIPTEN__
        static int voices = 0;
        voice_ = ++voices;
        webaudio::play(voice_, clip_->file().string(), looping_, volume_, clip_->isLong());
        if (clip_->isLong() && !system_->musicOwner_) system_->musicOwner_ = this;
        state_ = State::Playing;
#endif
        return;
    }
    case AudioMode::Mixer:
        break;
    }
    if (clip_->streams()) {
        // Music is never decoded whole (a 90 s tune is 16 MB of samples): while another source
        // holds the one music channel, this one stays silent. A scene's copy of the kept music
        // plays on waking and is removed in the same frame, so nothing is lost.
        if (system_->musicOwner_) return;
        music_ = clip_->openStream();
        if (!music_) return;
        Mix_VolumeMusic(mixVolume(volume_));
        if (Mix_PlayMusic(music_, looping_ ? -1 : 0) < 0) {
            log::error("Audio: cannot play \"" + clip_->path() + "\": " + Mix_GetError());
            Mix_FreeMusic(music_);
            music_ = nullptr;
            return;
        }
        system_->musicOwner_ = this;
        state_ = State::Playing;
        return;
    }
    if (!clip_->chunk()) {
        log::error("Sound \"" + clip_->path() + "\" was loaded without the mixer and cannot play");
        return;
    }
    const int ch = system_->acquireChannel(this);
    if (ch < 0) {
        log::error("Audio: no free mixer channel for \"" + clip_->path() + "\"");
        return;
    }
    Mix_Volume(ch, mixVolume(volume_)); // a channel keeps the volume of whoever played on it last
    if (Mix_PlayChannel(ch, clip_->chunk(), looping_ ? -1 : 0) < 0) {
        log::error("Audio: cannot play \"" + clip_->path() + "\": " + Mix_GetError());
        system_->releaseChannel(ch);
        return;
    }
    channel_ = ch;
    state_ = State::Playing;
}

void AudioSource::stop() {
    halt();
}

void AudioSource::pause() {
    if (!isPlaying()) return;
#ifdef __EMSCRIPTEN__
    if (voice_) webaudio::pause(voice_);
#endif
    if (music_) Mix_PauseMusic();
    if (channel_ >= 0) {
        Mix_Pause(channel_);
        // SDL_mixer stores the pause as the SDL_GetTicks() value, so a pause within the first
        // millisecond after SDL started reads as "not paused": wait that millisecond out.
        if (!Mix_Paused(channel_) && Mix_Playing(channel_)) {
            SDL_Delay(1);
            Mix_Pause(channel_);
        }
    }
    state_ = State::Paused;
}

void AudioSource::unpause() {
    if (state_ != State::Paused) return;
#ifdef __EMSCRIPTEN__
    if (voice_) webaudio::resume(voice_);
#endif
    if (channel_ >= 0) Mix_Resume(channel_);
    if (music_) Mix_ResumeMusic();
    state_ = State::Playing;
}

bool AudioSource::isPlaying() const {
    // Mix_Playing stays 1 on a paused channel, so the pause state is our own.
#ifdef __EMSCRIPTEN__
    if (voice_) return state_ == State::Playing && !webaudio::ended(voice_);
#endif
    if (music_) return state_ == State::Playing && Mix_PlayingMusic() != 0;
    return state_ == State::Playing && (channel_ < 0 || Mix_Playing(channel_) != 0);
}

void AudioSource::closeStream() {
#ifdef __EMSCRIPTEN__
    if (voice_) {
        webaudio::stop(voice_);
        voice_ = 0;
        if (system_ && system_->musicOwner_ == this) system_->musicOwner_ = nullptr;
    }
#endif
    if (!music_) return;
    Mix_HaltMusic();
    Mix_FreeMusic(music_);
    music_ = nullptr;
    if (system_ && system_->musicOwner_ == this) system_->musicOwner_ = nullptr;
}

void AudioSource::halt() {
    closeStream();
    if (channel_ >= 0) {
        Mix_HaltChannel(channel_);
        if (system_) system_->releaseChannel(channel_);
        channel_ = -1;
    }
    state_ = State::Stopped;
    elapsed_ = 0;
}

// Unlike halt(), sends no Mix_HaltChannel: the channel has already gone idle, or there is none.
void AudioSource::finished() {
    closeStream();
    if (channel_ >= 0 && system_) system_->releaseChannel(channel_);
    channel_ = -1;
    state_ = State::Stopped;
    elapsed_ = 0;
}

} // namespace eng
