/*
 * The first request for a key asks the engine's texture store; later ones answer from the map,
 * null included.
 */
#include "core/MAssets.h"

#include "platform/scene/Drawing.h"

std::shared_ptr<eng::Texture> MAssets::getTexture(const std::string& key) {
    if (!textures) textures = std::make_unique<std::map<std::string, std::shared_ptr<eng::Texture>>>();
    auto it = textures->find(key);
    if (it == textures->end()) it = textures->emplace(key, eng::drawing::textures().get(key)).first;
    return it->second;
}
