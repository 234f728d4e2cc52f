// The floor of the web version's start-up: a bare SDL2 page built the same way as the game that
// shows the menu's pictures from ready bitmaps (PNG files made by bench_svg_to_png) and marks its
// first frame as the game does (Module.firstFrameMs). Nothing of the game's own code.
#include <SDL.h>
#include <SDL_image.h>
#include <emscripten.h>

#include <dirent.h>
#include <string>
#include <vector>

namespace {
SDL_Renderer* renderer = nullptr;
std::vector<SDL_Texture*> textures;

void frame() {
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
    }
    SDL_SetRenderDrawColor(renderer, 110, 198, 255, 255);
    SDL_RenderClear(renderer);
    int x = 0, y = 0;
    for (SDL_Texture* t : textures) {
        int w = 0, h = 0;
        SDL_QueryTexture(t, nullptr, nullptr, &w, &h);
        SDL_Rect r{x, y, w / 2, h / 2};
        SDL_RenderCopy(renderer, t, nullptr, &r);
        x = (x + 200) % 1200;
        y = (y + 90) % 600;
    }
    SDL_RenderPresent(renderer);
    EM_ASM({
        if (!Module.firstFrameMs) Module.firstFrameMs = performance.now();
    });
}
} // namespace

int main() {
    SDL_Init(SDL_INIT_VIDEO);
    SDL_Window* window = SDL_CreateWindow("floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1280, 720,
                                          SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    if (DIR* d = opendir("/floor")) {
        while (dirent* e = readdir(d)) {
            const std::string name = e->d_name;
            if (name.size() > 4 && name.substr(name.size() - 4) == ".png")
                if (SDL_Texture* t = IMG_LoadTexture(renderer, ("/floor/" + name).c_str()))
                    textures.push_back(t);
        }
        closedir(d);
    }
    emscripten_set_main_loop(frame, 0, 1);
    return 0;
}
