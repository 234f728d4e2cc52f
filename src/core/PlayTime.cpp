#include "core/PlayTime.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"

#include <algorithm>

namespace {
constexpr const char* kKey = "restMinutes";
}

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
    p.flush();
    played_ = 0;
}

void PlayTime::tick(float realSeconds) {
    if (realSeconds > 0) played_ += realSeconds;
}

bool PlayTime::due() const {
    const int m = limitMinutes();
    return m > 0 && played_ >= static_cast<float>(m) * 60.f;
}
