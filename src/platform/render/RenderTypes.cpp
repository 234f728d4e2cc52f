/*
 * Frees SDL surfaces and renderer-bound textures, and turns float colour channels into bytes.
 */
#include "platform/render/RenderTypes.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace eng {

void SurfaceDeleter::operator()(SDL_Surface* s) const {
    SDL_FreeSurface(s);
}

namespace detail {

void GpuCopy::set(const DevicePtr& device, SDL_Texture* texture) {
    // Must come first: reset() tests the old owner_, which the next line replaces.
    reset();
    owner_ = device;
    serial_ = device ? device->serial : 0;
    texture_ = texture;
}

void GpuCopy::reset() {
    if (texture_ && !owner_.expired()) SDL_DestroyTexture(texture_);
    texture_ = nullptr;
    serial_ = 0;
    owner_.reset();
}

std::uint8_t toByte(float c) {
    if (!(c > 0.f)) return 0; // also NaN
    // 0.5 gives 127.5, which lround takes to 128.
    return static_cast<std::uint8_t>(std::lround(std::min(c, 1.f) * 255.f));
}

} // namespace detail
} // namespace eng
