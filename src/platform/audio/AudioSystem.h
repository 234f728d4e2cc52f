#pragma once
// The audio output and the sources that play on it.
//
// With an output open, SDL_mixer plays each source on a channel of its own while it plays or is
// paused; a clip that streams plays on the mixer's one music channel instead and is never
// decoded whole (should another source hold that channel, it stays silent). Without one (headless mode)
// nothing is heard and playback is a clock that update(dt) advances, so game logic that waits for a sound to
// end behaves the same in tests and servers.
#include "platform/audio/AudioClip.h"

#include <memory>
#include <string>
#include <vector>

namespace eng {

class AudioSource;

enum class AudioMode {
    Closed,   // not initialised: sources stay silent and never play
    Mixer,    // SDL_mixer open on a driver (a real device, or the dummy driver as fallback)
    Headless, // no device: playback advances with update(dt)
    Browser,  // a web page: the browser's own audio graph plays the sources (WebAudio.h)
};

class AudioSystem {
  public:
    AudioSystem() = default;
    ~AudioSystem();
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    /// Opens the default output; without a device logs one info line and falls back to the
    /// dummy driver, and failing that to headless mode. Returns the mode reached.
    AudioMode init();
    /// Opens no device: sources play silently on a clock advanced by update(dt).
    void initHeadless();
    /// Stops every source and closes the output; clips in the store are forgotten.
    void shutdown();
    /// Makes the next shutdown leave the output open for the process's end to close: closing it
    /// waits for SDL's audio thread to play out two buffers (46 ms here), which a game that is
    /// quitting need not wait for. Sources still stop and samples are still freed; another
    /// system can no longer open the mixer.
    void leaveOutputToTheProcessEnd() { leaveOpen_ = true; }

    /// The mode reached by the last init.
    AudioMode mode() const { return mode_; }
    /// Name of the SDL audio driver in Mixer mode ("alsa", "dummy", ...), else "".
    const std::string& driver() const { return driver_; }

    /// Once a frame with the frame's real time (sound plays on while game time is held): ends
    /// sources whose clip has run out and, in headless mode, advances their clocks.
    void update(float dt);

    /// The clip cache; clips load for the current mode.
    ClipStore& clips() { return clips_; }
    /// The clip at `path` from the cache (null when missing).
    std::shared_ptr<AudioClip> clip(std::string_view path) { return clips_.get(path); }

    /// Mixer channels allocated so far (grows when more sources play at once).
    int channelCount() const { return static_cast<int>(channelOwners_.size()); }
    /// The source streaming on the music channel, or null.
    const AudioSource* streaming() const { return musicOwner_; }

  private:
    friend class AudioSource;
    bool openMixer(const char* driver);
    int acquireChannel(AudioSource* source);
    void releaseChannel(int channel);

    AudioMode mode_ = AudioMode::Closed;
    bool leaveOpen_ = false;
    std::string driver_;
    ClipStore clips_;
    std::vector<AudioSource*> sources_;       // every live source bound to this system
    std::vector<AudioSource*> channelOwners_; // mixer channel -> source holding it, or null
    AudioSource* musicOwner_ = nullptr;       // source streaming on the music channel
};

/// A playable sound with its settings, like a game engine's audio source component.
/// isPlaying() is true while the clip plays and false while paused or stopped; pause() and
/// unpause() keep the position, play() always starts from the beginning.
class AudioSource {
  public:
    /// A source that plays on `system`; should the system go first, the source falls silent.
    explicit AudioSource(AudioSystem& system);
    /// Stops the sound.
    ~AudioSource();
    AudioSource(const AudioSource&) = delete;
    AudioSource& operator=(const AudioSource&) = delete;

    /// Sets the clip; stops what was playing. Null leaves the source without a clip.
    void setClip(std::shared_ptr<AudioClip> clip);
    /// The clip, or null.
    const std::shared_ptr<AudioClip>& clip() const { return clip_; }
    /// Length of the clip in seconds, 0 without one.
    float clipLength() const { return clip_ ? clip_->length() : 0.0f; }

    /// Volume 0..1 (clamped); applies at once to a sound that plays.
    void setVolume(float volume);
    /// The volume set.
    float volume() const { return volume_; }
    /// Looping; takes effect at the next play().
    void setLoop(bool loop) { loop_ = loop; }
    /// Whether the clip repeats.
    bool loop() const { return loop_; }
    /// Whether the owner should start the source when it wakes; stored only.
    void setPlayOnAwake(bool playOnAwake) { playOnAwake_ = playOnAwake; }
    /// The stored play-on-awake flag.
    bool playOnAwake() const { return playOnAwake_; }

    /// Plays the clip from its start (restarts if it was playing or paused); no-op without clip.
    void play();
    /// Stops and rewinds.
    void stop();
    /// Holds a playing sound at its position.
    void pause();
    /// Continues a paused sound.
    void unpause();
    /// True while the clip plays; false when paused, stopped or finished.
    bool isPlaying() const;
    /// True while paused.
    bool isPaused() const { return state_ == State::Paused; }
    /// Seconds played since the last play() in headless mode; 0 in Mixer mode.
    float time() const { return static_cast<float>(elapsed_); }

    /// Mixer channel held while playing or paused, -1 otherwise (for diagnostics and tests).
    int channel() const { return channel_; }
    /// Whether it plays (or is paused) streaming on the music channel (in the browser: from a
    /// media element).
    bool isStreaming() const { return music_ != nullptr || (voice_ && clip_ && clip_->isLong()); }

  private:
    friend class AudioSystem;
    enum class State { Stopped, Playing, Paused };
    void halt();     // stops and gives the channel back
    void finished(); // the mixer or the clock reached the end
    void closeStream();

    AudioSystem* system_;
    std::shared_ptr<AudioClip> clip_;
    float volume_ = 1.0f;
    bool loop_ = false;
    bool playOnAwake_ = true;
    State state_ = State::Stopped;
    int channel_ = -1;
    _Mix_Music* music_ = nullptr; // open stream while streaming
    int voice_ = 0;               // the browser's voice while playing or paused there
    bool looping_ = false;        // loop flag captured by play()
    double elapsed_ = 0;          // headless clock
};

} // namespace eng
