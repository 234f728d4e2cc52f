/*
 * Adds both component types to the engine's registry, each under the name its typeName() returns.
 */
#include "ads/AdsRegistration.h"

#include "ads/AdsScript.h"
#include "ads/HouseAd.h"
#include "platform/core/SceneFile.h"

void registerAdsComponents() {
    using eng::ComponentRegistry;
    ComponentRegistry::add<AdsScript>("AdsScript");
    ComponentRegistry::add<HouseAd>("HouseAd");
}
