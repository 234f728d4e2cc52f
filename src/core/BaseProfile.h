#pragma once
// The players' persisted state. Nothing is kept in memory: every property reads and writes the
// preference store, creates a missing key with its default on first read, and flushes at once
// on every change.
//
// Up to kMaxPlayers players share a device, each in a slot 0 .. 3 shown by its own picture. The
// progress keys (stars, open levels, current level, restyling, score, gold, stickers) are the current
// player's: slot 0 keeps them under their plain names, as a game without players wrote them, so
// such a file is the first player with all its progress; slot n under "p<n>.<name>". The slots in
// use are the bits of "players" (missing: slot 0 alone), the current one is "player". Sounds,
// music, language and the reminder are the device's.
#include <string>
#include <vector>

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
    /// Whether a level was started before: the first one a player plays shows its cue sooner.
    bool firstLevelPlayed() const;
    void setFirstLevelPlayed();
    /// The language a parent chose (a code of data::languages()); empty follows the device, the
    /// default. Read as stored: the application checks it when it applies it.
    std::string language() const;
    void setLanguage(const std::string& code);
    /// Less motion (the device's, like the sound): the stored choice of a parent, else what the
    /// system prefers (the browser's reduced-motion setting). Not stored until chosen.
    bool lessMotion() const;
    void setLessMotion(bool on);
    /// The tray on the left for a left-handed child (the device's): the game's controls
    /// mirrored. Off until a parent chooses it.
    bool leftHanded() const;
    void setLeftHanded(bool on);

    // ---- Stickers ----
    /// The sticker book holds kStickers stickers; each finished level gives one.
    static constexpr int kStickers = 24;
    /// The sticker a level gives: its index round the book, so a replay gives the same one (and
    /// nothing new), and the book is full after the first kStickers levels.
    static int stickerOfLevel(int level);
    /// The current player's stickers as bits (bit i: sticker i); a file from before the book
    /// has none. Bits past the book are ignored.
    int stickers() const;
    bool hasSticker(int sticker) const;
    /// Puts a sticker in the current player's book; true when it was not there before. A sticker
    /// is never taken out but with the player's whole progress.
    bool addSticker(int sticker);
    /// The picture of a sticker.
    static std::string stickerPicture(int sticker);
    void save();

    // ---- Players ----
    static constexpr int kMaxPlayers = 4;
    /// The slots in use, in order; never empty (a missing or unusable "players" gives slot 0).
    std::vector<int> players() const;
    /// The current slot: the stored one when it is in use, else the first in use.
    int player() const;
    /// Makes a slot in use the current one; false (and nothing changes) for any other.
    bool setPlayer(int slot);
    /// The slot after the current one among those in use, round to the first.
    int nextPlayer() const;
    /// Takes the free `slot` (or, for -1, the first free one) with no progress; -1 when it is
    /// in use or out of range, or all are in use.
    int addPlayer(int slot = -1);
    /// Frees a slot in use and forgets its progress; the last player is never removed. When the
    /// current one goes, the first remaining becomes current.
    bool removePlayer(int slot);
    /// Forgets a slot's progress: stars, open levels, current level, restyling, score, gold,
    /// stickers.
    void clearProgress(int slot);
    /// The preference key of a progress value for `slot`, and for the current player.
    static std::string keyOf(int slot, const std::string& name);
    std::string key(const std::string& name) const { return keyOf(player(), name); }
    /// The picture that shows a slot.
    static std::string pictureOf(int slot);
    /// What a slot has done, as the players' page shows it: levels finished, stars won over
    /// them, stickers in the book. Read without writing any key, so a free slot stays empty.
    struct Progress {
        int levels = 0, stars = 0, stickers = 0;
    };
    static Progress progressOf(int slot);

  private:
    static int readInt(const std::string& key, int def);
    static float readFloat(const std::string& key, float def);
    static void writeInt(const std::string& key, int v);
    static void writeFloat(const std::string& key, float v);
};
