// Where the start-up time goes: the steps of the game's entry point, timed one by one in this
// process (window and renderer, component registry, scene file, application start-up, first
// frame up to a one-pixel read-back), with the pictures that first frame decoded. The time spent
// in SDL_mixer's sound loading and in SDL2_image's SVG rasterising is summed by standing in for
// those two calls (passed on to the libraries). The runtime has the game binary's folder names,
// and the user's cache folder is one of its own under the temporary folder, kept between runs: the
// first run after --cold finds its picture cache empty, later ones warm.
//   bench_startup_phases [--software] [--cold]
// Environment: SDL_VIDEODRIVER (default offscreen), SDL_AUDIODRIVER (default dummy).
#include "GameBench.h"

#include <SDL_image.h>
#include <SDL_mixer.h>

#include <atomic>
#include <cstring>
#include <dlfcn.h>

namespace {
// Pictures are rasterised on several threads at once: their times add up (more than the wall time).
std::atomic<std::int64_t> g_soundNs = 0, g_svgNs = 0;
std::atomic<int> g_sounds = 0, g_svgs = 0;
} // namespace

extern "C" Mix_Chunk* Mix_LoadWAV_RW(SDL_RWops* src, int freesrc) {
    static auto real = reinterpret_cast<Mix_Chunk* (*)(SDL_RWops*, int)>(dlsym(RTLD_NEXT, "Mix_LoadWAV_RW"));
    const auto t0 = bench::nowNs();
    Mix_Chunk* c = real(src, freesrc);
    g_soundNs += bench::nowNs() - t0;
    ++g_sounds;
    return c;
}

extern "C" SDL_Surface* IMG_LoadSizedSVG_RW(SDL_RWops* src, int width, int height) {
    static auto real =
        reinterpret_cast<SDL_Surface* (*)(SDL_RWops*, int, int)>(dlsym(RTLD_NEXT, "IMG_LoadSizedSVG_RW"));
    const auto t0 = bench::nowNs();
    SDL_Surface* s = real(src, width, height);
    g_svgNs += bench::nowNs() - t0;
    ++g_svgs;
    return s;
}

int main(int argc, char** argv) {
    bool software = false, cold = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--software") == 0)
            software = true;
        else if (std::strcmp(argv[i], "--cold") == 0)
            cold = true;
        else {
            std::fprintf(stderr, "usage: bench_startup_phases [--software] [--cold]\n");
            return 2;
        }
    }
    const auto cacheHome = std::filesystem::temp_directory_path() / "doctor-bench-phases-cache";
    if (cold) std::filesystem::remove_all(cacheHome);
    std::filesystem::create_directories(cacheHome);
    setenv("XDG_CACHE_HOME", cacheHome.c_str(), 1);
    std::size_t cached = 0;
    {
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(cacheHome / "doctor" / "pictures", ec))
            cached += e.is_regular_file() ? 1 : 0;
    }
    bench::defaultEnv("SDL_VIDEODRIVER", "offscreen");
    bench::defaultEnv("SDL_AUDIODRIVER", "dummy");
    const auto t0 = bench::nowNs();
    auto ms = [](std::int64_t a, std::int64_t b) { return static_cast<double>(b - a) / 1e6; };

    eng::log::setEcho(false);
    const auto prefs =
        std::filesystem::temp_directory_path() / ("doctor-bench-phases-" + std::to_string(getpid()));
    eng::RuntimeOptions o;
    o.headless = false;
    o.software = software;
    o.prefsFolder = prefs;
    o.appFolder = {"brenvolk", "doctor"}; // as src/app/main.cpp: the cache folder counted above
    auto runtime = std::make_unique<eng::Runtime>(o);
    const auto t1 = bench::nowNs();
    const long anon1 = bench::statusKb("RssAnon");
    registerGameComponents();
    const auto t2 = bench::nowNs();
    eng::engine().loadSceneNow("Menu");
    const auto t3 = bench::nowNs();
    const long anon3 = bench::statusKb("RssAnon");
    const std::int64_t soundNs = g_soundNs;
    const int sounds = g_sounds;
    MApplication::instance();
    const auto t4 = bench::nowNs();
    std::vector<bench::Picture> pictures;
    runtime->frame(1.f / 60.f);
    if (eng::Renderer* r = runtime->renderer()) {
        Uint32 pixel = 0;
        SDL_Rect one{0, 0, 1, 1};
        SDL_RenderReadPixels(r->sdlRenderer(), &one, SDL_PIXELFORMAT_ARGB8888, &pixel, sizeof pixel);
    }
    const auto t5 = bench::nowNs();
    const long anon5 = bench::statusKb("RssAnon");
    pictures = bench::picturesInUse();
    long bytes = 0;
    for (const bench::Picture& p : pictures)
        bytes += p.bytes();

    std::printf("renderer %s, %zu pictures in the picture cache before the start\n",
                runtime->renderer() ? runtime->renderer()->driverName().c_str() : "none", cached);
    std::printf("  window, renderer, audio, preferences  %7.1f ms\n", ms(t0, t1));
    std::printf("  component registry                    %7.1f ms\n", ms(t1, t2));
    std::printf("  scene file \"Menu\" (objects, sounds)   %7.1f ms: %d sounds loaded in %.1f ms\n",
                ms(t2, t3), sounds, static_cast<double>(soundNs) / 1e6);
    std::printf("  application start-up (levels, texts)  %7.1f ms\n", ms(t3, t4));
    std::printf("  first frame (pictures, text, drawing) %7.1f ms: %zu pictures, %.1f MB decoded; %d SVG "
                "rasterised in "
                "%.1f ms (the threads' times added)\n",
                ms(t4, t5), pictures.size(), static_cast<double>(bytes) / 1e6, g_svgs.load(),
                static_cast<double>(g_svgNs.load()) / 1e6);
    std::printf("  in this process, in all               %7.1f ms\n", ms(t0, t5));
    std::printf("anonymous memory: %.1f MB after the window, +%.1f MB for the scene file, +%.1f MB for the "
                "first frame\n",
                static_cast<double>(anon1) / 1024.0, static_cast<double>(anon3 - anon1) / 1024.0,
                static_cast<double>(anon5 - anon3) / 1024.0);
    runtime.reset();
    std::error_code ec;
    std::filesystem::remove_all(prefs, ec);
    return 0;
}
