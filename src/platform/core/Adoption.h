#pragma once
// How the scene reader and the copier hand the engine the objects they build (not yet awake).
// Only they include this; the engine's other insides stay its own.
#include "platform/core/Engine.h"

#include <memory>
#include <utility>

namespace eng::scenefile {

struct Adoption {
    static GameObject* adopt(std::unique_ptr<GameObject> obj, bool asTemplate) {
        return Engine::instance().adopt(std::move(obj), asTemplate);
    }
};

} // namespace eng::scenefile
