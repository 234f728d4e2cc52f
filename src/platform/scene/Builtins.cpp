/*
 * Binds component types to the names they go by in the ComponentRegistry; the strings are
 * independent of the C++ class names.
 */
#include "platform/scene/Builtins.h"

#include "platform/core/Camera.h"
#include "platform/core/SceneFile.h"
#include "platform/scene/AudioSourceComponent.h"
#include "platform/scene/Overlay.h"
#include "platform/scene/Particles.h"
#include "platform/scene/Physics.h"
#include "platform/scene/Renderers.h"

namespace eng {
void registerBuiltinComponents() {
    ComponentRegistry::add<Camera>("Camera");
    ComponentRegistry::add<SpriteRenderer>("SpriteRenderer");
    ComponentRegistry::add<TextMesh>("TextMesh");
    ComponentRegistry::add<UIText>("UIText");
    ComponentRegistry::add<BoxCollider2D>("BoxCollider2D");
    ComponentRegistry::add<CircleCollider2D>("CircleCollider2D");
    // The name is the one typeName() returns, not the class name; keep the two strings equal.
    ComponentRegistry::add<AudioSourceComponent>("AudioSource");
    ComponentRegistry::add<Overlay>("Overlay");
    ComponentRegistry::add<ParticleEmitter>("ParticleEmitter");
}
} // namespace eng
