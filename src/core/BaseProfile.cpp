/*
 * Maps each player property to a key of the engine's preference store and manages which player
 * those keys belong to. A progress getter or setter gets its key name from key(), which looks up
 * the current slot on every call, so a successful setPlayer() redirects later calls at once with
 * nothing to reload. Values that go through read() are created when missing; code that must leave
 * a missing key alone asks the store directly with a default. The slots in use form a bit mask,
 * which usedMask() makes usable and the player methods build on.
 */
#include "core/BaseProfile.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Prefs.h"
#include "platform/core/ReducedMotion.h"

#include <algorithm>
#include <bit>
#include <type_traits>

using eng::Engine;

BaseProfile::BaseProfile() : maxLevels(20) {}

int BaseProfile::clampLevelIndex(int i) {
    // Out-of-range input goes to the nearest end: -1 gives 0 and 10000 gives 9999, so adding 1 to
    // the result stays within kLevelLimit.
    return std::clamp(i, 0, kLevelLimit - 1);
}

namespace {
// A stored number: written (and flushed) with the default the first time it is read, so that the
// preference file always holds every setting.
template <typename T> void write(const std::string& key, T v) {
    auto& p = Engine::instance().prefs();
    if constexpr (std::is_same_v<T, int>)
        p.setInt(key, v);
    else
        p.setFloat(key, v);
    p.flush();
}
template <typename T> T read(const std::string& key, T def) {
    auto& p = Engine::instance().prefs();
    // The reads below pass no default, so the key must exist by then. A const getter that lands
    // here can therefore write to the store.
    if (!p.hasKey(key)) write(key, def);
    if constexpr (std::is_same_v<T, int>)
        return p.getInt(key);
    else
        return p.getFloat(key);
}
} // namespace

int BaseProfile::readInt(const std::string& key, int def) {
    return read(key, def);
}
float BaseProfile::readFloat(const std::string& key, float def) {
    return read(key, def);
}
void BaseProfile::writeInt(const std::string& key, int v) {
    write(key, v);
}
void BaseProfile::writeFloat(const std::string& key, float v) {
    write(key, v);
}

bool BaseProfile::isSound() const {
    return readInt("isSound", 1) == 1;
}
void BaseProfile::setIsSound(bool v) {
    writeInt("isSound", v ? 1 : 0);
}
bool BaseProfile::isMusic() const {
    return readInt("isMusic", 1) == 1;
}
void BaseProfile::setIsMusic(bool v) {
    writeInt("isMusic", v ? 1 : 0);
}
float BaseProfile::soundVolume() const {
    return readFloat("soundVolume", 1.f);
}
void BaseProfile::setSoundVolume(float v) {
    writeFloat("soundVolume", v);
}
float BaseProfile::musicVolume() const {
    return readFloat("musicVolume", 0.5f);
}
void BaseProfile::setMusicVolume(float v) {
    writeFloat("musicVolume", v);
}
int BaseProfile::score() const {
    return readInt(key("score"), 0);
}
void BaseProfile::setScore(int v) {
    writeInt(key("score"), v);
}
int BaseProfile::gold() const {
    return readInt(key("gold"), 0);
}
void BaseProfile::setGold(int v) {
    writeInt(key("gold"), v);
}
int BaseProfile::getStars(int id) const {
    return readInt(key("level" + std::to_string(id)), 0);
}
// The value replaces the stored one even when it is lower; progressOf() limits it to 0 .. 3 when
// it adds up the stars.
void BaseProfile::setStars(int id, int value) {
    writeInt(key("level" + std::to_string(id)), value);
}
int BaseProfile::levels() const {
    return std::clamp(readInt(key("maxLevel"), 1), 1, kLevelLimit);
}

void BaseProfile::setLevels(int value) {
    value = clampLevelIndex(value);
    auto& p = Engine::instance().prefs();
    // Here value is an index and levels() a count: with 5 levels open, index 4 returns, while
    // index 5 goes on and is stored as 6.
    if (p.hasKey(key("maxLevel")) && levels() > value) return;
    eng::log::info("save");
    writeInt(key("maxLevel"), value + 1);
}

std::string BaseProfile::language() const {
    return Engine::instance().prefs().getString("language");
}

void BaseProfile::setLanguage(const std::string& code) {
    auto& p = Engine::instance().prefs();
    p.setString("language", code);
    p.flush();
}

bool BaseProfile::lessMotion() const {
    auto& p = Engine::instance().prefs();
    // readInt() would store its default on the first read, and later changes of the system setting
    // would then be ignored.
    return p.hasKey("lessMotion") ? p.getInt("lessMotion") == 1 : eng::systemPrefersReducedMotion();
}
void BaseProfile::setLessMotion(bool on) {
    writeInt("lessMotion", on ? 1 : 0);
}

bool BaseProfile::leftHanded() const {
    return Engine::instance().prefs().getInt("leftHanded", 0) == 1;
}
void BaseProfile::setLeftHanded(bool on) {
    writeInt("leftHanded", on ? 1 : 0);
}

int BaseProfile::stickerOfLevel(int level) {
    // Level 23 gives sticker 23, and level 24 starts again at sticker 0.
    return clampLevelIndex(level) % kStickers;
}
int BaseProfile::stickers() const {
    return Engine::instance().prefs().getInt(key("stickers"), 0) & ((1 << kStickers) - 1);
}
bool BaseProfile::hasSticker(int sticker) const {
    return sticker >= 0 && sticker < kStickers && (stickers() & (1 << sticker)) != 0;
}
bool BaseProfile::addSticker(int sticker) {
    // A number outside the book and a sticker already in it both return false without a write.
    if (sticker < 0 || sticker >= kStickers || hasSticker(sticker)) return false;
    writeInt(key("stickers"), stickers() | (1 << sticker));
    return true;
}
std::string BaseProfile::stickerPicture(int sticker) {
    return "img/stickers/sticker_" + std::to_string(std::clamp(sticker, 0, kStickers - 1));
}

bool BaseProfile::firstLevelPlayed() const {
    return readInt(key("firstLevelPlayed"), 0) == 1;
}
void BaseProfile::setFirstLevelPlayed() {
    writeInt(key("firstLevelPlayed"), 1);
}

// The setters here have flushed their own changes; this also covers values put into the shared
// store without a flush, as PlayTime::tick() does.
void BaseProfile::save() {
    Engine::instance().prefs().flush();
}

// ---------------------------------------------------------------- players

namespace {

constexpr const char* kPlayersKey = "players";
constexpr const char* kPlayerKey = "player";
// Every progress key but the stars, which are one per level.
constexpr const char* kProgressKeys[] = {"maxLevel", "CurLvl", "Hair", "Hair2",
                                         "Eyes2",    "score",  "gold", "stickers"};

// The bits of the slots in use; a missing key is slot 0 alone, and an unusable value (an edited
// file, a bad value that reads as 0) is too, without rewriting the key.
int usedMask() {
    auto& p = Engine::instance().prefs();
    if (!p.hasKey(kPlayersKey)) return 1;
    const int m = p.getInt(kPlayersKey) & ((1 << BaseProfile::kMaxPlayers) - 1);
    return m == 0 ? 1 : m;
}

// Callers pass at least one set bit; usedMask() would read 0 as slot 0 alone.
void writeMask(int m) {
    auto& p = Engine::instance().prefs();
    p.setInt(kPlayersKey, m);
    p.flush();
}

} // namespace

std::string BaseProfile::keyOf(int slot, const std::string& name) {
    return slot == 0 ? name : "p" + std::to_string(slot) + "." + name;
}

std::string BaseProfile::pictureOf(int slot) {
    return "img/ui/player_" + std::to_string(std::clamp(slot, 0, kMaxPlayers - 1));
}

BaseProfile::Progress BaseProfile::progressOf(int slot) {
    const auto& p = Engine::instance().prefs();
    Progress out;
    // The open-level count is one more than the levels finished.
    out.levels = std::clamp(p.getInt(keyOf(slot, "maxLevel"), 1), 1, kLevelLimit) - 1;
    // The loop includes the open level after the finished ones: a stored count of 5 gives levels =
    // 4 and sums indices 0 .. 4.
    for (int i = 0; i <= out.levels && i < kLevelLimit; ++i)
        out.stars += std::clamp(p.getInt(keyOf(slot, "level" + std::to_string(i)), 0), 0, 3); // 3 a level
    out.stickers =
        std::popcount(static_cast<unsigned>(p.getInt(keyOf(slot, "stickers"), 0)) & ((1u << kStickers) - 1));
    return out;
}

std::vector<int> BaseProfile::players() const {
    const int m = usedMask();
    std::vector<int> out;
    for (int i = 0; i < kMaxPlayers; ++i)
        if (m & (1 << i)) out.push_back(i);
    return out;
}

int BaseProfile::player() const {
    const int stored = Engine::instance().prefs().getInt(kPlayerKey, 0);
    const int m = usedMask();
    // A stored slot that is not in use is passed over but not rewritten. usedMask() has at least
    // one bit set, so front() below is valid.
    if (stored >= 0 && stored < kMaxPlayers && (m & (1 << stored))) return stored;
    return players().front();
}

bool BaseProfile::setPlayer(int slot) {
    if (slot < 0 || slot >= kMaxPlayers || !(usedMask() & (1 << slot))) return false;
    writeInt(kPlayerKey, slot);
    return true;
}

int BaseProfile::nextPlayer() const {
    const std::vector<int> all = players();
    const auto it = std::find(all.begin(), all.end(), player());
    // With slots 0 and 2 in use, 0 leads to 2 and 2 back to 0; a single player gets its own slot.
    return it == all.end() || it + 1 == all.end() ? all.front() : *(it + 1);
}

// The new slot does not become current; that takes setPlayer(). With slots 0 and 2 in use the mask
// is 5, so addPlayer() takes slot 1 and stores 7.
int BaseProfile::addPlayer(int slot) {
    const int m = usedMask();
    for (int i = 0; i < kMaxPlayers; ++i) {
        if ((m & (1 << i)) || (slot >= 0 && i != slot)) continue;
        // A slot in use before (an older removal that left keys behind) starts fresh.
        clearProgress(i);
        // The slot is marked in use only after the clearing, so it does not appear among the
        // players with old progress.
        writeMask(m | (1 << i));
        return i;
    }
    return -1;
}

bool BaseProfile::removePlayer(int slot) {
    const int m = usedMask();
    if (slot < 0 || slot >= kMaxPlayers || !(m & (1 << slot)) || (m & ~(1 << slot)) == 0) return false;
    // Asked before the mask changes, because player() cannot return the slot once its bit is gone.
    const bool wasCurrent = player() == slot;
    writeMask(m & ~(1 << slot));
    clearProgress(slot);
    // players() now reads the reduced mask. If the freed number stayed stored, adding that slot
    // again would make it current at once.
    if (wasCurrent) writeInt(kPlayerKey, players().front());
    return true;
}

void BaseProfile::clearProgress(int slot) {
    auto& p = Engine::instance().prefs();
    for (const char* name : kProgressKeys)
        p.deleteKey(keyOf(slot, name));
    // Goes over every level index, not just the open ones, because getStars() creates a key for
    // whichever level it is asked about.
    for (int i = 0; i < kLevelLimit; ++i)
        p.deleteKey(keyOf(slot, "level" + std::to_string(i)));
    p.flush();
}
