#pragma once
// Sound clips: a sound resource shared by every source that plays it.
//
// Loading reads only the clip's length from the file. A short clip is decoded into a Mix_Chunk
// (the mixer's output format) when it first plays and kept while some holder keeps the clip; a
// long one (music) is never decoded whole: each play streams it from the file. A clip loaded in
// headless mode never holds samples.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

struct Mix_Chunk;
struct _Mix_Music;

namespace eng {

class AudioClip {
  public:
    ~AudioClip();
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    /// Files at least this large stream instead of being decoded whole.
    static constexpr std::uintmax_t kStreamBytes = 256 * 1024;

    /// Loads the sound at resource `path` (".ogg", then ".wav"), reading only its length. With
    /// `decode` the clip can play on the open mixer (decoded or streamed when played); without,
    /// it never holds samples. Null (with an error line) when the file is missing or unreadable.
    static std::shared_ptr<AudioClip> load(std::string_view path, bool decode);

    /// Resource path it was loaded from.
    const std::string& path() const { return path_; }
    /// The file it reads (which of the path's extensions was found).
    const std::filesystem::path& file() const { return file_; }
    /// Length in seconds.
    float length() const { return length_; }
    /// Decoded samples for SDL_mixer, decoded on the first call; null for a clip loaded in
    /// headless mode, for one that streams (never decoded whole), or when decoding fails
    /// (logged once).
    Mix_Chunk* chunk() const;
    /// Whether the samples are decoded now.
    bool decoded() const { return chunk_ != nullptr; }
    /// Whether the file is one that streams where it plays (kStreamBytes or more).
    bool isLong() const { return bytes_ >= kStreamBytes; }
    /// Whether plays stream from the file rather than from decoded samples.
    bool streams() const { return decode_ && bytes_ >= kStreamBytes; }
    /// A new stream of the file for SDL_mixer's music channel (the caller frees it); null, with
    /// an error line, when it cannot be opened.
    _Mix_Music* openStream() const;

  private:
    AudioClip(std::string path, std::filesystem::path file, std::uintmax_t bytes, float length, bool decode)
        : path_(std::move(path)), file_(std::move(file)), bytes_(bytes), length_(length), decode_(decode) {}

    std::string path_;
    std::filesystem::path file_;
    std::uintmax_t bytes_ = 0;
    float length_ = 0;
    bool decode_ = false;
    mutable bool failed_ = false;
    mutable Mix_Chunk* chunk_ = nullptr;
};

/// Clips by resource path, shared while held: a clip no holder keeps any more is freed with its
/// samples and loaded again when next asked for. A path that failed to load stays cached as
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
    struct Entry {
        std::weak_ptr<AudioClip> clip;
        bool missing = false;
    };
    std::unordered_map<std::string, Entry> clips_;
};

} // namespace eng
