/*
 * Schedules the object's removal once, in Start; type 1 without an AudioSourceComponent keeps the
 * 3 seconds.
 */
#include "game/DestroyDelay.h"

#include "platform/core/Engine.h"
#include "platform/scene/AudioSourceComponent.h"

void DestroyDelay::Start() {
    float t = 3;
    if (type == 1)
        if (auto* src = gameObject().getComponent<eng::AudioSourceComponent>()) t = src->clipLength();
    eng::engine().destroy(gameObject(), t);
}
