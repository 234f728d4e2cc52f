// Where the start-up time goes: the steps of the game's entry point, timed one by one in this
// process (window and renderer, component registry, scene file, application start-up, first
// frame up to a one-pixel read-back), with the pictures that first frame decoded.
//   bench_startup_phases [--software]
// Environment: SDL_VIDEODRIVER (default offscreen), SDL_AUDIODRIVER (default dummy).
#include "GameBench.h"

#include <cstring>

int main(int argc, char** argv) {
    bool software = argc > 1 && std::strcmp(argv[1], "--software") == 0;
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
    auto runtime = std::make_unique<eng::Runtime>(o);
    const auto t1 = bench::nowNs();
    registerGameComponents();
    const auto t2 = bench::nowNs();
    eng::engine().loadSceneNow("Menu");
    const auto t3 = bench::nowNs();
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
    pictures = bench::picturesInUse();
    long bytes = 0;
    for (const bench::Picture& p : pictures)
        bytes += p.bytes();

    std::printf("renderer %s\n", runtime->renderer() ? runtime->renderer()->driverName().c_str() : "none");
    std::printf("  window, renderer, audio, preferences  %7.1f ms\n", ms(t0, t1));
    std::printf("  component registry                    %7.1f ms\n", ms(t1, t2));
    std::printf("  scene file \"Menu\" (objects, sounds)   %7.1f ms\n", ms(t2, t3));
    std::printf("  application start-up (levels, texts)  %7.1f ms\n", ms(t3, t4));
    std::printf("  first frame (pictures, text, drawing) %7.1f ms: %zu pictures, %.1f MB decoded\n",
                ms(t4, t5), pictures.size(), static_cast<double>(bytes) / 1e6);
    std::printf("  in this process, in all               %7.1f ms\n", ms(t0, t5));
    runtime.reset();
    std::error_code ec;
    std::filesystem::remove_all(prefs, ec);
    return 0;
}
