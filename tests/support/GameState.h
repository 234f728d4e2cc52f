#pragma once
// Shared set-up of headless game tests: the class-wide state of the game reset, and a scene
// named "Cam" that holds only the main camera.
#include "audio/MMusic.h"
#include "audio/MSound.h"
#include "core/MApplication.h"
#include "core/MAssets.h"
#include "data/Localization.h"
#include "game/ClassState.h"
#include "platform/core/Camera.h"
#include "platform/scene/Driver.h"

namespace testsupport {

/// The game's own reset of its class-wide state.
inline void resetGameState() {
    game::resetClassState();
}

/// Registers the scene "Cam": a camera at (0, 0, -10) with the usual size 3.6.
inline void registerCameraScene(eng::Driver& driver) {
    driver.engine().registerSceneBuilder("Cam", [] {
        auto* cam = eng::Engine::instance().createObject("Main Camera");
        cam->transform().setLocalPosition({0, 0, -10});
        cam->addComponent<eng::Camera>()->orthographicSize = 3.6f;
    });
}

} // namespace testsupport
