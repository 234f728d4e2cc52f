// The desktop icons: the game's own icon (web/icon.svg) rasterised at the square sizes of the
// hicolor theme, through the SDL2_image the game draws its pictures with.
//   icon_png ICON.svg OUT_DIR SIZE...   writes OUT_DIR/<SIZE>.png for each size
#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: icon_png ICON.svg OUT_DIR SIZE...\n");
        return 2;
    }
    for (int i = 3; i < argc; ++i) {
        const int size = std::atoi(argv[i]);
        SDL_RWops* in = SDL_RWFromFile(argv[1], "rb");
        SDL_Surface* s = in && size > 0 ? IMG_LoadSizedSVG_RW(in, size, size) : nullptr;
        if (in) SDL_RWclose(in);
        const std::string out = std::string(argv[2]) + "/" + argv[i] + ".png";
        if (!s || s->w != size || s->h != size || IMG_SavePNG(s, out.c_str()) != 0) {
            std::fprintf(stderr, "icon_png: %s at %s px: %s\n", argv[1], argv[i],
                         s ? "not written" : IMG_GetError());
            if (s) SDL_FreeSurface(s);
            return 1;
        }
        SDL_FreeSurface(s);
    }
    return 0;
}
