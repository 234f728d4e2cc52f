// Rasterises pictures of the assets folder to PNG files once, through the same SDL2_image the game
// uses: the ready bitmaps of the web start-up floor (bench/web_floor.cpp).
//   bench_svg_to_png ASSETS_DIR OUT_DIR img/ui/btn_play img/bg/menu ...
#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: bench_svg_to_png ASSETS_DIR OUT_DIR PICTURE...\n");
        return 2;
    }
    const std::string assets = argv[1], out = argv[2];
    int written = 0;
    for (int i = 3; i < argc; ++i) {
        const std::string name = argv[i];
        SDL_Surface* s = IMG_Load((assets + "/" + name + ".svg").c_str());
        if (!s) {
            std::fprintf(stderr, "%s: %s\n", name.c_str(), IMG_GetError());
            return 1;
        }
        std::string flat = name;
        for (char& c : flat)
            if (c == '/') c = '_';
        if (IMG_SavePNG(s, (out + "/" + flat + ".png").c_str()) != 0) {
            std::fprintf(stderr, "%s: %s\n", flat.c_str(), IMG_GetError());
            SDL_FreeSurface(s);
            return 1;
        }
        SDL_FreeSurface(s);
        ++written;
    }
    std::printf("%d pictures written to %s\n", written, out.c_str());
    return 0;
}
