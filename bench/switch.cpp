// Scene switch: from the level select to the first presented frame of the game scene, against
// reading and uploading the same pictures from ready bitmaps.
//
// Each round shows "Levels" for a while, forgets the picture store (as on the first visit of the
// game scene), then times the load of "Game" and its first frame up to a one-pixel read-back.
// The pictures that frame drew are written once as ready bitmaps (ReadyBitmap.h: the pixels the
// game's textures hold, at their raster size); each floor round reads and uploads them on the
// same renderer, up to a read-back. Game rounds and floor rounds alternate, the floor first in
// every other round; the figure is the ratio of the medians. The game's picture cache lives in a
// temporary folder, filled by the first (uncounted) round; --no-cache turns it off, so that every
// round rasterises (the floor still reads ready bitmaps: what a build that ships them would do).
// --first-visit N empties the cache folder before each round and shows "Levels" for N frames
// (the pictures of "Game" are rasterised into the cache in the background meanwhile), as on a
// device's first visit of the game scene after a moment in the level select.
//   bench_switch [--software] [--rounds N] [--level INDEX] [--no-cache | --first-visit FRAMES]
// Environment: SDL_VIDEODRIVER (default offscreen), SDL_AUDIODRIVER (default dummy).
#include "GameBench.h"

#include "core/MAssets.h"
#include "platform/scene/Prewarm.h"

#include <cstring>

namespace {

// Ready bitmaps alone: read every picture and make a texture of it.
double floorRound(const bench::GameRun& run, const std::filesystem::path& bitmaps) {
    SDL_Renderer* r = run.sdl();
    std::vector<SDL_Texture*> made;
    std::vector<std::filesystem::path> files;
    for (const auto& e : std::filesystem::directory_iterator(bitmaps))
        files.push_back(e.path());
    std::sort(files.begin(), files.end());
    const auto t0 = bench::nowNs();
    for (const auto& f : files)
        if (SDL_Texture* t = bench::uploadReadyBitmap(r, f.string())) made.push_back(t);
    run.sync();
    const double ms = static_cast<double>(bench::nowNs() - t0) / 1e6;
    for (SDL_Texture* t : made)
        SDL_DestroyTexture(t);
    return ms;
}

} // namespace

int main(int argc, char** argv) {
    bool software = false;
    int rounds = 9, level = 0;
    bool cache = true;
    int firstVisit = 0; // frames of "Levels" with an empty cache; 0: the cache as it is
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--software") == 0)
            software = true;
        else if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc)
            rounds = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--level") == 0 && i + 1 < argc)
            level = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--no-cache") == 0)
            cache = false;
        else if (std::strcmp(argv[i], "--first-visit") == 0 && i + 1 < argc)
            firstVisit = std::max(1, std::atoi(argv[++i]));
        else {
            std::fprintf(stderr,
                         "usage: bench_switch [--software] [--rounds N] [--level INDEX] [--no-cache | "
                         "--first-visit FRAMES]\n");
            return 2;
        }
    }
    bench::defaultEnv("SDL_VIDEODRIVER", "offscreen");
    bench::defaultEnv("SDL_AUDIODRIVER", "dummy");

    const auto cacheHome =
        std::filesystem::temp_directory_path() / ("doctor-bench-switch-" + std::to_string(getpid()));
    std::filesystem::create_directories(cacheHome);
    setenv("XDG_CACHE_HOME", cacheHome.c_str(), 1);
    bench::GameRun run(false, software);
    if (!cache) eng::drawing::textures().setRasterCacheFolder({});
    eng::Renderer* renderer = run.runtime().renderer();
    if (!renderer) {
        std::fprintf(stderr, "no window renderer\n");
        return 1;
    }
    const std::filesystem::path bitmaps = cacheHome / "bitmaps";
    std::vector<double> gameMs, floorMs;
    std::vector<bench::Picture> pictures;
    int prewarmed = 0; // rounds whose background rasterising was done before the switch
    for (int round = 0; round <= rounds; ++round) {
        if (firstVisit > 0)
            if (const auto& c = eng::drawing::textures().rasterCache()) {
                std::error_code ec;
                std::filesystem::remove_all(c->folder(), ec);
            }
        eng::engine().loadSceneNow("Levels");
        MApplication::instance();
        for (int i = 0; i < (firstVisit > 0 ? firstVisit : 30); ++i)
            run.frame();
        if (auto* host = eng::engine().system<eng::PrewarmHost>())
            if (round > 0 && host->worker() && host->worker()->finished()) ++prewarmed;
        eng::engine().prefs().setInt("CurLvl", level);
        eng::random::seed(static_cast<std::uint32_t>(round + 1));
        eng::drawing::textures().clear();
        MAssets::resetForTests();

        const bool floorFirst = round % 2 == 1;
        const double floorBefore = floorFirst ? floorRound(run, bitmaps) : 0;
        const auto t0 = bench::nowNs();
        eng::engine().loadSceneNow("Game");
        run.frame();
        const double ms = static_cast<double>(bench::nowNs() - t0) / 1e6;
        if (round == 0) {
            // The pictures of that first frame: what it drew is what the next frame draws.
            pictures = bench::picturesInUse();
            bench::writeReadyBitmaps(pictures, bitmaps);
        }
        const double floor = floorFirst ? floorBefore : floorRound(run, bitmaps);
        // The first round warms the files into the page cache and is not counted.
        if (round == 0) continue;
        gameMs.push_back(ms);
        floorMs.push_back(floor);
    }
    std::error_code ec;
    std::filesystem::remove_all(cacheHome, ec);
    long bytes = 0;
    for (const bench::Picture& p : pictures)
        bytes += p.bytes();

    const double g = bench::median(gameMs), f = bench::median(floorMs);
    std::printf(
        "renderer %s, %d x %d, \"Levels\" -> \"Game\" at level index %d, %d rounds, picture cache %s\n",
        renderer->driverName().c_str(), eng::engine().screenWidth(), eng::engine().screenHeight(), level,
        rounds,
        !cache           ? "off"
        : firstVisit > 0 ? "empty at each round's level select"
                         : "warm");
    if (firstVisit > 0)
        std::printf("level select shown for %d frames; background rasterising done before the switch in "
                    "%d of %d rounds\n",
                    firstVisit, prewarmed, rounds);
    std::printf("the first frame of \"Game\" draws %zu pictures, %.1f MB decoded\n", pictures.size(),
                static_cast<double>(bytes) / 1e6);
    std::printf("floor (ready bitmaps read + uploaded):     median %.1f ms, min %.1f ms\n", f,
                bench::minimum(floorMs));
    std::printf("switch to the first presented frame:       median %.1f ms, min %.1f ms\n", g,
                bench::minimum(gameMs));
    std::printf("ratio %.2f (target at most 1.20): %s\n", g / f, g / f <= 1.2 ? "met" : "MISSED");
    return 0;
}
