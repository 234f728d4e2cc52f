#pragma once
// The preference store: ints, floats and strings by key, kept in one JSON file in the user's
// data folder. Writes stay in memory until flush(). A flush is atomic: the new content goes to a
// temporary file of its own (two games on one folder never share one) that is synced to disk and
// then renamed over the old one, and the previous file, when it is a good one, is kept as a
// backup. A failing write is reported once, and again only when its outcome changes. Nothing is
// written when nothing changed, and the backup only when it does not hold the good file yet; what
// the file holds is kept in memory, never read back. One store holds a folder at a time (a lock
// file beside the preferences).
//
// Only a plain file of at most kMaxFileBytes is read: a folder, a device, a named pipe or a larger
// file is a damaged file (below), refused without being read.
//
// Reading a file tells two kinds of fault apart:
// - a damaged file (empty, not JSON, not an object, an unknown version, a section that is not an
//   object) gives nothing at all: loading logs one error line, moves it aside (never overwriting
//   it; when it cannot be moved, it is copied aside and the line says so) and falls back to the
//   backup or to defaults;
// - a value that does not fit its section (another JSON kind, or beyond the range of int or
//   float) is a fault of that key alone: the key reads as zero of its section's kind, every other
//   key is kept, and one error line names the keys.
#include <cstddef>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <variant>

namespace eng {

/// The names the user's folders for this game are made of (on Linux the preference folder is
/// ~/.local/share/<organisation>/<app>/). The game gives them; the engine knows no maker.
struct AppFolder {
    std::string organisation;
    std::string app = "game";
};

class Prefs {
  public:
    /// A file larger than this is refused as damaged, unread.
    static constexpr std::size_t kMaxFileBytes = 4u << 20;

    Prefs() = default;
    Prefs(const Prefs&) = delete;
    Prefs& operator=(const Prefs&) = delete;
    ~Prefs();

    /// Opens the store in `folder` (created when missing) and reads its file. One store per
    /// folder at a time: when another (another running game) holds the folder, one error line
    /// says so and this store reads the file but never writes (`readOnly()`).
    void open(const std::filesystem::path& folder);
    bool readOnly() const { return readOnly_; }
    /// Files written since open(): the preference file and its backup.
    struct Writes {
        int file = 0;
        int backup = 0;
    };
    Writes writes() const { return writes_; }
    /// The default folder: the user's data folder for `names`, or $GAME_PREFS_DIR when set.
    static std::filesystem::path defaultFolder(const AppFolder& names);
    const std::filesystem::path& filePath() const { return file_; }

    bool hasKey(const std::string& key) const { return values_.count(key) != 0; }
    void deleteKey(const std::string& key);
    void deleteAll();
    /// A missing key, or one holding another type, reads as the default.
    int getInt(const std::string& key, int def = 0) const;
    float getFloat(const std::string& key, float def = 0.f) const;
    std::string getString(const std::string& key, const std::string& def = "") const;
    void setInt(const std::string& key, int v) { set(key, v); }
    void setFloat(const std::string& key, float v) { set(key, v); }
    void setString(const std::string& key, const std::string& v) { set(key, v); }

    /// Writes the store to disk atomically; returns false (and logs) when the write fails, in
    /// which case the file on disk is unchanged.
    bool flush();
    /// Flushes only when a value changed since the last successful write. After a failed write
    /// it waits for the next change, unless `retry` (quitting, going to the background).
    /// True when nothing is left unsaved.
    bool flushChanges(bool retry = false);
    bool unsaved() const { return unsaved_; }
    /// False while the progress cannot be kept past this run: the last write failed, or in a
    /// browser its persistent storage refused the copy (or could not be read at start).
    bool kept() const;
    /// While held (the engine holds it inside a frame), flush() leaves the write to the next
    /// flushChanges(), so that a frame writes at most once.
    void holdWrites(bool held) { held_ = held; }

    using Value = std::variant<int, float, std::string>;
    using Values = std::map<std::string, Value>;

  private:
    void set(const std::string& key, Value v);
    void failed(const std::string& line);
    bool lock(const std::filesystem::path& folder);
    void unlock();
    Values values_;
    std::filesystem::path file_;
    bool unsaved_ = false;     // a value changed since the last successful write
    bool failedSince_ = false; // a write failed since the last change
    std::string lastFailure_;  // the failure last reported, so that it is said once
    bool readOnly_ = false;    // another store holds the folder
    bool held_ = false;
    int lockFd_ = -1;
    Writes writes_;
    std::optional<std::string> onDisk_;      // the good file's bytes, when known
    std::optional<std::string> backupHolds_; // the backup's bytes, when known good
};

} // namespace eng
