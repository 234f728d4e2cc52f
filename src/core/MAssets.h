#pragma once
// Texture cache by resource path for the debug overlay. A missing picture is cached as missing.
#include "platform/render/Texture.h"

#include <map>
#include <memory>
#include <string>

class MAssets {
  public:
    static std::shared_ptr<eng::Texture> getTexture(const std::string& key);
    static void resetForTests() { textures.reset(); }

  private:
    static inline std::unique_ptr<std::map<std::string, std::shared_ptr<eng::Texture>>> textures;
};
