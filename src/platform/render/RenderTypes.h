#pragma once
// Small shared pieces of the drawing backend: owned SDL surfaces, pixel sizes, and the link
// between a GPU copy of a picture and the renderer that made it.
#include "platform/core/Math.h"

#include <cstdint>
#include <memory>

struct SDL_Surface;
struct SDL_Texture;
struct SDL_Renderer;
struct SDL_Window;

namespace eng {

struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const;
};
/// An SDL surface owned by the holder.
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

/// Width and height in whole pixels.
struct PixelSize {
    int width = 0, height = 0;
    constexpr bool operator==(const PixelSize&) const = default;
};

namespace detail {

/// One live SDL renderer. Textures keep a weak link to it: SDL frees a renderer's textures
/// together with the renderer, so a texture must not free its copy after that.
struct RenderDevice {
    SDL_Renderer* sdl = nullptr;
    std::uint64_t serial = 0; // unique per renderer, so a reused address is never mistaken
    int maxTextureWidth = 0;  // 0 = no limit reported
    int maxTextureHeight = 0;
};
using DevicePtr = std::shared_ptr<RenderDevice>;

/// The GPU copy of one picture, tied to the renderer that created it.
class GpuCopy {
  public:
    GpuCopy() = default;
    ~GpuCopy() { reset(); }
    GpuCopy(const GpuCopy&) = delete;
    GpuCopy& operator=(const GpuCopy&) = delete;

    /// The copy when it was made by `device`, else null.
    SDL_Texture* get(const RenderDevice& device) const {
        return texture_ && serial_ == device.serial ? texture_ : nullptr;
    }
    /// Takes ownership of `texture` made by `device`, freeing any previous copy.
    void set(const DevicePtr& device, SDL_Texture* texture);
    /// Frees the copy if its renderer still lives.
    void reset();

  private:
    std::weak_ptr<RenderDevice> owner_;
    std::uint64_t serial_ = 0;
    SDL_Texture* texture_ = nullptr;
};

/// Colour 0..1 floats to 0..255 bytes, clamped and rounded.
std::uint8_t toByte(float c);

} // namespace detail
} // namespace eng
