#pragma once
// Sound clips: a sound resource decoded once and shared by every source that plays it.
//
// A clip loaded while the mixer is open holds a Mix_Chunk in the mixer's output format; a clip
// loaded in headless mode holds no samples, only its length, read from the file itself.
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

struct Mix_Chunk;

namespace eng {

class AudioClip {
  public:
    ~AudioClip();
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    /// Loads the sound at resource `path` (".ogg", then ".wav"). With `decode` the samples are
    /// decoded for the open mixer; without, only the length is read. Null (with an error line)
    /// when the file is missing or unreadable.
    static std::shared_ptr<AudioClip> load(std::string_view path, bool decode);

    /// Resource path it was loaded from.
    const std::string& path() const { return path_; }
    /// Length in seconds.
    float length() const { return length_; }
    /// Decoded samples for SDL_mixer; null for a clip loaded in headless mode.
    Mix_Chunk* chunk() const { return chunk_; }

  private:
    AudioClip(std::string path, float length, Mix_Chunk* chunk)
        : path_(std::move(path)), length_(length), chunk_(chunk) {}

    std::string path_;
    float length_ = 0;
    Mix_Chunk* chunk_ = nullptr;
};

/// Clips by resource path, each loaded once. A path that failed to load stays cached as
/// missing, so its error line is written once and later lookups are cheap.
class ClipStore {
  public:
    explicit ClipStore(bool decode = false) : decode_(decode) {}
    ClipStore(const ClipStore&) = delete;
    ClipStore& operator=(const ClipStore&) = delete;

    /// The clip at `path`, loading it on first use; null when missing or unreadable.
    std::shared_ptr<AudioClip> get(std::string_view path);
    /// Forgets every clip (sources keep the ones they hold) and sets how new clips load.
    void reset(bool decode);
    /// Paths looked up so far, missing ones included.
    std::size_t size() const { return clips_.size(); }

  private:
    bool decode_;
    std::unordered_map<std::string, std::shared_ptr<AudioClip>> clips_;
};

} // namespace eng
