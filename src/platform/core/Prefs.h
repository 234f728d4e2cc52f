#pragma once
// The preference store: ints, floats and strings by key, kept in one JSON file in the user's
// data folder. Writes stay in memory until flush(). A flush is atomic: the new content goes to a
// temporary file that is synced to disk and then renamed over the old one, and the previous
// good file is kept as a backup. A damaged file never stops the game: loading logs one error
// line, moves the damaged file aside (never overwriting it), and falls back to the backup or to
// defaults.
#include <filesystem>
#include <map>
#include <string>
#include <variant>

namespace eng {

class Prefs {
  public:
    /// Opens the store in `folder` (created when missing) and reads its file.
    void open(const std::filesystem::path& folder);
    /// The default folder: SDL_GetPrefPath, or $GAME_PREFS_DIR when set.
    static std::filesystem::path defaultFolder();
    const std::filesystem::path& filePath() const { return file_; }

    bool hasKey(const std::string& key) const { return values_.count(key) != 0; }
    void deleteKey(const std::string& key) { values_.erase(key); }
    void deleteAll() { values_.clear(); }
    /// A missing key, or one holding another type, reads as the default.
    int getInt(const std::string& key, int def = 0) const;
    float getFloat(const std::string& key, float def = 0.f) const;
    std::string getString(const std::string& key, const std::string& def = "") const;
    void setInt(const std::string& key, int v) { values_[key] = v; }
    void setFloat(const std::string& key, float v) { values_[key] = v; }
    void setString(const std::string& key, const std::string& v) { values_[key] = v; }

    /// Writes the store to disk atomically; returns false (and logs) when the write fails, in
    /// which case the file on disk is unchanged.
    bool flush();

  private:
    bool readFile(const std::filesystem::path& p, std::string& problem);
    using Value = std::variant<int, float, std::string>;
    std::map<std::string, Value> values_;
    std::filesystem::path file_;
};

} // namespace eng
