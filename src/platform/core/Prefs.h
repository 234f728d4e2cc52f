#pragma once
// The preference store: ints, floats and strings by key, kept in one JSON file in the user's
// data folder. Writes stay in memory until flush(). A flush is atomic: the new content goes to a
// temporary file of its own (two games on one folder never share one) that is synced to disk and
// then renamed over the old one, and the previous file, when it is a good one, is kept as a
// backup. A failing write is reported once, and again only when its outcome changes.
//
// Reading a file tells two kinds of fault apart:
// - a damaged file (empty, not JSON, not an object, an unknown version, a section that is not an
//   object) gives nothing at all: loading logs one error line, moves it aside (never overwriting
//   it; when it cannot be moved, it is copied aside and the line says so) and falls back to the
//   backup or to defaults;
// - a value that does not fit its section (another JSON kind, or beyond the range of int or
//   float) is a fault of that key alone: the key reads as zero of its section's kind, every other
//   key is kept, and one error line names the keys.
#include <filesystem>
#include <map>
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
    /// Opens the store in `folder` (created when missing) and reads its file.
    void open(const std::filesystem::path& folder);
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

    using Value = std::variant<int, float, std::string>;
    using Values = std::map<std::string, Value>;

  private:
    void set(const std::string& key, Value v);
    void failed(const std::string& line);
    Values values_;
    std::filesystem::path file_;
    bool unsaved_ = false;     // a value changed since the last successful write
    bool failedSince_ = false; // a write failed since the last change
    std::string lastFailure_;  // the failure last reported, so that it is said once
};

} // namespace eng
