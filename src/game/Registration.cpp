/*
 * Fills the component registry in one call, the engine's own classes first and then the game's,
 * mostly through one function per area. A new component class needs an entry here or in one of
 * those functions before scene files can name it.
 */
#include "game/Registration.h"

#include "ads/AdsRegistration.h"
#include "audio/MMusic.h"
#include "audio/MSound.h"
#include "core/SceneLoader.h"
#include "game/PlayRegistration.h"
#include "input/InputRegistration.h"
#include "platform/core/SceneFile.h"
#include "platform/scene/Builtins.h"
#include "scenes/SceneRegistration.h"
#include "ui/UiRegistration.h"

void registerGameComponents() {
    eng::registerBuiltinComponents();
    using eng::ComponentRegistry;
    ComponentRegistry::add<SceneLoader>("SceneLoader");
    ComponentRegistry::add<MSound>("MSound");
    ComponentRegistry::add<MMusic>("MMusic");
    registerUiComponents();
    registerSceneComponents();
    registerPlayComponents();
    registerInputComponents();
    registerAdsComponents();
}
