#pragma once
// Ready bitmaps for the floors: a picture's pixels as the game's texture holds them (after its
// rasteriser, at their raster size), written raw (width, height, pixel format, then the rows) so
// that a floor only reads and uploads them, as the game does from its picture cache. SDL alone:
// the picture floor program includes this without the game's libraries.
#include <SDL.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace bench {

/// Writes the surface's pixels (4 bytes each) to `file`; false when it cannot.
inline bool writeReadyBitmap(const std::string& file, SDL_Surface& s) {
    if (SDL_BYTESPERPIXEL(s.format->format) != 4) return false;
    std::FILE* f = std::fopen(file.c_str(), "wb");
    if (!f) return false;
    const std::uint32_t head[3] = {static_cast<std::uint32_t>(s.w), static_cast<std::uint32_t>(s.h),
                                   s.format->format};
    bool ok = std::fwrite(head, sizeof head, 1, f) == 1;
    const auto* px = static_cast<const unsigned char*>(s.pixels);
    for (int y = 0; ok && y < s.h; ++y)
        ok = std::fwrite(px + static_cast<std::size_t>(s.pitch) * static_cast<std::size_t>(y),
                         static_cast<std::size_t>(s.w) * 4, 1, f) == 1;
    return std::fclose(f) == 0 && ok;
}

/// Reads a ready bitmap into a new blending texture of `r` (one read, one upload); null when the
/// file is not one. `w` and `h` get its size.
inline SDL_Texture* uploadReadyBitmap(SDL_Renderer* r, const std::string& file, int* w = nullptr,
                                      int* h = nullptr) {
    std::FILE* f = std::fopen(file.c_str(), "rb");
    if (!f) return nullptr;
    std::uint32_t head[3] = {};
    SDL_Texture* t = nullptr;
    if (std::fread(head, sizeof head, 1, f) == 1 && head[0] > 0 && head[1] > 0 && head[0] <= 16384 &&
        head[1] <= 16384) {
        std::vector<unsigned char> px(std::size_t{4} * head[0] * head[1]);
        if (std::fread(px.data(), px.size(), 1, f) == 1) {
            t = SDL_CreateTexture(r, head[2], SDL_TEXTUREACCESS_STATIC, static_cast<int>(head[0]),
                                  static_cast<int>(head[1]));
            if (t && SDL_UpdateTexture(t, nullptr, px.data(), static_cast<int>(head[0]) * 4) != 0) {
                SDL_DestroyTexture(t);
                t = nullptr;
            }
        }
    }
    std::fclose(f);
    if (t) {
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        if (w) *w = static_cast<int>(head[0]);
        if (h) *h = static_cast<int>(head[1]);
    }
    return t;
}

} // namespace bench
