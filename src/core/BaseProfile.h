#pragma once
// The player's persisted state. Nothing is kept in memory: every property reads and writes the
// preference store, creates a missing key with its default on first read, and flushes at once
// on every change.
#include <string>

class BaseProfile {
  public:
    BaseProfile();

    /// Stored level indices run 0 .. kLevelLimit - 1 and open-level counts 1 .. kLevelLimit: a
    /// stored value outside (an edited file) is clamped before any arithmetic on it.
    static constexpr int kLevelLimit = 10000;
    static int clampLevelIndex(int i);

    int maxLevels = 0;
    float XMin = 0;
    float XMax = 0;

    bool isSound() const;
    void setIsSound(bool v);
    bool isMusic() const;
    void setIsMusic(bool v);
    float soundVolume() const;
    void setSoundVolume(float v);
    float musicVolume() const;
    void setMusicVolume(float v);
    int score() const;
    void setScore(int v);
    int gold() const;
    void setGold(int v);
    int getStars(int id) const;
    void setStars(int id, int value);
    /// Number of open levels (at least the first); indices 0 .. levels - 1 are playable.
    int levels() const;
    /// Raises the open-level count to value + 1; never lowers it.
    void setLevels(int value);
    /// The language a parent chose (a code of data::languages()); empty follows the device, the
    /// default. Read as stored: the application checks it when it applies it.
    std::string language() const;
    void setLanguage(const std::string& code);
    void save();

  private:
    static int readInt(const std::string& key, int def);
    static float readFloat(const std::string& key, float def);
    static void writeInt(const std::string& key, int v);
    static void writeFloat(const std::string& key, float v);
};
