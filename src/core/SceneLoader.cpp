/*
 * Start takes the target scene's name from the preferences, with "Menu" for an empty name or
 * "dummy", which would lead straight back here.
 */
#include "core/SceneLoader.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Prefs.h"

void SceneLoader::Start() {
    auto& e = eng::Engine::instance();
    std::string target = e.prefs().getString("LoadScene");
    if (target.empty() || target == "dummy") {
        eng::log::error("SceneLoader: no scene stored under \"LoadScene\"; loading \"Menu\"");
        target = "Menu";
    }
    e.loadScene(target);
}
