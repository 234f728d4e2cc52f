// The floor for start-up and memory: SDL alone opens the window the game opens (same size, flags
// and renderer choice), clears and presents one frame, and reports when that frame was done and
// how much memory the process took at its peak.
//   bare_sdl [--software] [--size WxH]
// Prints "first-frame <CLOCK_MONOTONIC ns>" and "peak-rss-kb <n>" on stdout.
#include <SDL.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <sys/resource.h>

int main(int argc, char** argv) {
    bool software = false;
    int w = 1280, h = 720;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--software") == 0)
            software = true;
        else if (std::strcmp(argv[i], "--size") == 0 && i + 1 < argc &&
                 std::sscanf(argv[i + 1], "%dx%d", &w, &h) == 2)
            ++i;
        else {
            std::fprintf(stderr, "usage: bare_sdl [--software] [--size WxH]\n");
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
    SDL_SetRenderDrawColor(renderer, 143, 211, 255, 255);
    SDL_RenderClear(renderer);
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
    std::printf("first-frame %lld\npeak-rss-kb %ld\nrenderer %s\n",
                static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec, ru.ru_maxrss, info.name);
    std::fflush(stdout);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
