/*
 * Puts each holder of class-wide state back through its own reset function and uninstalls the ad
 * service by setting a null one; new class-wide state needs a line here too.
 */
#include "game/ClassState.h"

#include "audio/MMusic.h"
#include "audio/MSound.h"
#include "core/MApplication.h"
#include "core/MAssets.h"
#include "data/Localization.h"
#include "game/HintCue.h"
#include "platform/ads/AdService.h"
#include "scenes/ParentalGate.h"

namespace game {

void resetClassState() {
    MApplication::resetForTests();
    MAssets::resetForTests();
    MSound::resetForTests();
    MMusic::resetForTests();
    data::Localization::resetForTests();
    eng::ads::setService(nullptr);
    HintCue::resetForTests();
    ParentalGate::resetForTests();
}

} // namespace game
