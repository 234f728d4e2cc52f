#include "core/BaseProfile.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"

#include <algorithm>

using eng::Engine;

BaseProfile::BaseProfile() : maxLevels(20) {}

int BaseProfile::clampLevelIndex(int i) {
    return std::clamp(i, 0, kLevelLimit - 1);
}

int BaseProfile::readInt(const std::string& key, int def) {
    auto& p = Engine::instance().prefs();
    if (!p.hasKey(key)) {
        p.setInt(key, def);
        p.flush();
    }
    return p.getInt(key);
}
float BaseProfile::readFloat(const std::string& key, float def) {
    auto& p = Engine::instance().prefs();
    if (!p.hasKey(key)) {
        p.setFloat(key, def);
        p.flush();
    }
    return p.getFloat(key);
}
void BaseProfile::writeInt(const std::string& key, int v) {
    auto& p = Engine::instance().prefs();
    p.setInt(key, v);
    p.flush();
}
void BaseProfile::writeFloat(const std::string& key, float v) {
    auto& p = Engine::instance().prefs();
    p.setFloat(key, v);
    p.flush();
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
    return readInt("score", 0);
}
void BaseProfile::setScore(int v) {
    writeInt("score", v);
}
int BaseProfile::gold() const {
    return readInt("gold", 0);
}
void BaseProfile::setGold(int v) {
    writeInt("gold", v);
}
int BaseProfile::getStars(int id) const {
    return readInt("level" + std::to_string(id), 0);
}
void BaseProfile::setStars(int id, int value) {
    writeInt("level" + std::to_string(id), value);
}
int BaseProfile::levels() const {
    return std::clamp(readInt("maxLevel", 1), 1, kLevelLimit);
}

void BaseProfile::setLevels(int value) {
    value = clampLevelIndex(value);
    auto& p = Engine::instance().prefs();
    if (p.hasKey("maxLevel") && levels() > value) return;
    eng::log::info("save");
    writeInt("maxLevel", value + 1);
}

std::string BaseProfile::language() const {
    return Engine::instance().prefs().getString("language");
}

void BaseProfile::setLanguage(const std::string& code) {
    auto& p = Engine::instance().prefs();
    p.setString("language", code);
    p.flush();
}

void BaseProfile::save() {
    Engine::instance().prefs().flush();
}
