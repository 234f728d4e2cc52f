/*
 * Counts real seconds of play against the chosen limit and carries the count from one run to the
 * next. tick() adds time through store(), which holds the exact figure in memory and writes a
 * coarser one to the preferences with the current minute. Before the count is first used, load()
 * decides whether the stored one goes on or restarts at zero.
 */
#include "core/PlayTime.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Prefs.h"

#include <algorithm>
#include <chrono>

namespace {
constexpr const char* kKey = "restMinutes";
// Seconds played, in whole steps, and the wall-clock minute they were stored at.
constexpr const char* kPlayedKey = "restPlayed";
constexpr const char* kAtKey = "restAt";

long long nowMinutes() {
    if (PlayTime::clockMinutes) return PlayTime::clockMinutes();
    using namespace std::chrono;
    return duration_cast<minutes>(system_clock::now().time_since_epoch()).count();
}
} // namespace

int PlayTime::limitMinutes() {
    const int m = eng::Engine::instance().prefs().getInt(kKey, 0);
    return std::find(kChoices.begin(), kChoices.end(), m) != kChoices.end() ? m : 0;
}

void PlayTime::setLimitMinutes(int minutes) {
    if (std::find(kChoices.begin(), kChoices.end(), minutes) == kChoices.end()) {
        eng::log::error("Play-time reminder: " + std::to_string(minutes) + " minutes is not a choice");
        return;
    }
    auto& p = eng::Engine::instance().prefs();
    p.setInt(kKey, minutes);
    store(0);
    p.flush();
}

void PlayTime::load() const {
    if (loaded_) return;
    loaded_ = true;
    const auto& p = eng::Engine::instance().prefs();
    const int seconds = std::max(0, p.getInt(kPlayedKey, 0));
    const long long at = p.getInt(kAtKey, 0);
    const int limit = limitMinutes();
    // With a limit of 30, a stored 1200 seconds goes on after 59 minutes away and drops to 0 after
    // 60; 1800 seconds is due and stays.
    const bool wasDue = limit > 0 && seconds >= limit * 60;
    // A long break before the time was up was a rest; a due rest waits for a parent.
    const bool rested = !wasDue && (at <= 0 || nowMinutes() - at >= kBreakMinutes);
    played_ = rested ? 0.f : static_cast<float>(seconds);
}

void PlayTime::store(float seconds) {
    played_ = seconds;
    loaded_ = true;
    const int steps = static_cast<int>(seconds) / kStoreStep;
    // storedSteps_ starts at -1, so the first store of a run writes even a 0. A count of 44
    // seconds is step 2, stored as 30.
    if (steps == storedSteps_) return;
    storedSteps_ = steps;
    auto& p = eng::Engine::instance().prefs();
    p.setInt(kPlayedKey, steps * kStoreStep);
    p.setInt(kAtKey, static_cast<int>(nowMinutes()));
}

void PlayTime::tick(float realSeconds) {
    // Must come first: store() marks the count as loaded, so the stored one would be lost.
    load();
    if (realSeconds > 0 && limitMinutes() > 0) store(played_ + realSeconds);
}

float PlayTime::played() const {
    load();
    return played_;
}

bool PlayTime::due() const {
    const int m = limitMinutes();
    return m > 0 && played() >= static_cast<float>(m) * 60.f;
}

void PlayTime::rested() {
    store(0);
    // store() does not flush, so the reset is flushed here.
    eng::Engine::instance().prefs().flush();
}
