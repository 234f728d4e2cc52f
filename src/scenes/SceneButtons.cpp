/*
 * Gives a button its press and click handlers; a missing sound is logged each time it should play,
 * yet the click's action still runs.
 */
#include "scenes/SceneButtons.h"

#include "audio/MSound.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "ui/MButton.h"

namespace scenes {

void playSound(const std::string& name) {
    eng::GameObject* o = eng::engine().find(name);
    MSound* s = o ? o->getComponent<MSound>() : nullptr;
    if (!s) {
        eng::log::error("No sound object \"" + name + "\" in the scene");
        return;
    }
    s->play();
}

void wireButton(MButton* button, const std::string& what, std::function<void()> action) {
    if (!button) {
        eng::log::error("No button \"" + what + "\" in the scene");
        return;
    }
    button->onDown = [](MButton&) { playSound("DownSnd"); };
    button->onClick = [action = std::move(action)](MButton&) {
        // The sound is looked up in the loaded scene, so it goes before an action that may load
        // another one.
        playSound("UpSnd");
        if (action) action();
    };
}

} // namespace scenes
