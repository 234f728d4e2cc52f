/*
 * Registers the picture list and the kind label for scene files, and in Start puts one random
 * picture on the object's own SpriteRenderer.
 */
#include "game/DamageGenerate.h"

#include "platform/core/Random.h"
#include "platform/scene/Renderers.h"

void DamageGenerate::reflect(eng::Reflector& r) {
    r.field("Images", Images);
    r.enumeration("TypeDamage", TypeDamage,
                  {{"off", off},
                   {"cut", cut},
                   {"hurt", hurt},
                   {"sore", sore},
                   {"wound", wound},
                   {"Double", Double},
                   {"Triple", Triple}});
}

void DamageGenerate::Start() {
    if (Images.empty()) return;
    // The upper bound is exclusive: three pictures give index 0, 1 or 2.
    const int i = eng::random::range(0, static_cast<int>(Images.size()));
    if (auto* sr = gameObject().getComponent<eng::SpriteRenderer>())
        sr->setSprite(Images[static_cast<size_t>(i)]);
}
