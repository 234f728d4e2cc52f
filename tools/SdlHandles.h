#pragma once
// Owning handles of SDL's surfaces and fonts for the picture tools.
#include <SDL.h>
#include <SDL_ttf.h>

#include <memory>

namespace sdl {

struct SurfaceFree {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceFree>;

struct FontClose {
    void operator()(TTF_Font* f) const { TTF_CloseFont(f); }
};
using Font = std::unique_ptr<TTF_Font, FontClose>;

} // namespace sdl
