// The floor for start-up and memory: SDL alone opens the window the game opens (same size, flags
// and renderer choice), clears and presents one frame, and reports when that frame was done and
// how much memory the process took at its peak. With --pictures, the frame also shows every
// ready bitmap of that folder (ReadyBitmap.h: the pixels the game's textures hold, read and
// uploaded, in name order), each at its own size, as the game shows its cached rasters; that
// option is built into bench_picture_floor only.
//   bare_sdl [--software] [--size WxH] [--pictures DIR]
// Prints "first-frame <CLOCK_MONOTONIC ns>", "peak-rss-kb <n>" and "pictures <n>" on stdout.
#include <SDL.h>
#ifdef WITH_PICTURES
#include "ReadyBitmap.h"
#endif

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <string>
#include <sys/resource.h>
#include <vector>

int main(int argc, char** argv) {
    bool software = false;
    int w = 1280, h = 720;
    const char* pictures = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--software") == 0)
            software = true;
        else if (std::strcmp(argv[i], "--size") == 0 && i + 1 < argc &&
                 std::sscanf(argv[i + 1], "%dx%d", &w, &h) == 2)
            ++i;
        else if (std::strcmp(argv[i], "--pictures") == 0 && i + 1 < argc)
            pictures = argv[++i];
        else {
            std::fprintf(stderr, "usage: bare_sdl [--software] [--size WxH] [--pictures DIR]\n");
            return 2;
        }
    }
    // The same hints the game's renderer sets before it opens the window.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "SDL_Init: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window = SDL_CreateWindow("Doctor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                          SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window) {
        std::fprintf(stderr, "SDL_CreateWindow: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Renderer* renderer =
        software ? nullptr
                 : SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer) {
        std::fprintf(stderr, "SDL_CreateRenderer: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
    }
    std::vector<SDL_Texture*> textures;
    std::vector<SDL_FRect> places;
#ifdef WITH_PICTURES
    if (pictures) {
        std::vector<std::string> names;
        if (DIR* d = opendir(pictures)) {
            while (dirent* e = readdir(d)) {
                const std::string name = e->d_name;
                if (name.size() > 3 && name.compare(name.size() - 3, 3, ".px") == 0) names.push_back(name);
            }
            closedir(d);
        }
        std::sort(names.begin(), names.end());
        for (const std::string& name : names) {
            int tw = 0, th = 0;
            SDL_Texture* t = bench::uploadReadyBitmap(renderer, std::string(pictures) + "/" + name, &tw, &th);
            if (!t) {
                std::fprintf(stderr, "%s: not a ready bitmap\n", name.c_str());
                return 1;
            }
            textures.push_back(t);
            places.push_back({0, 0, static_cast<float>(tw), static_cast<float>(th)});
        }
    }
#else
    if (pictures) {
        std::fprintf(stderr, "bare_sdl: --pictures needs the picture floor build\n");
        return 2;
    }
#endif
    SDL_SetRenderDrawColor(renderer, 143, 211, 255, 255);
    SDL_RenderClear(renderer);
    for (std::size_t i = 0; i < textures.size(); ++i)
        SDL_RenderCopyF(renderer, textures[i], nullptr, &places[i]);
    SDL_RenderPresent(renderer);
    // GL defers its work: a one-pixel read-back waits until the frame is really done.
    Uint32 pixel = 0;
    SDL_Rect one{0, 0, 1, 1};
    SDL_RenderReadPixels(renderer, &one, SDL_PIXELFORMAT_ARGB8888, &pixel, sizeof pixel);
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer, &info);
    std::printf("first-frame %lld\npeak-rss-kb %ld\nrenderer %s\npictures %zu\n",
                static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec, ru.ru_maxrss, info.name,
                textures.size());
    std::fflush(stdout);
    for (SDL_Texture* t : textures)
        SDL_DestroyTexture(t);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
