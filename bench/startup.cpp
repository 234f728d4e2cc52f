// Start-up: from process start to the first presented frame of "Menu", against a floor program
// that opens the same window and shows the same menu pictures from ready bitmaps (the pixels the
// game's textures hold, read raw and uploaded, each drawn once at its own size, as the game reads
// its cached rasters), and against the bare window. The game runs with a warm picture cache
// (rasters kept by an earlier run) and a cold one (the cache folder removed before the run). The
// programs run in turn, in a rotating order, so that the machine's noise falls on all alike; the
// figures are ratios of the medians.
//   bench_startup [--runs N] [--software]
// Environment: SDL_VIDEODRIVER (default offscreen), SDL_AUDIODRIVER (default dummy).
#include "GameBench.h"

#include <cstring>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// The pictures of the menu's first frame, written as ready bitmaps.
std::vector<bench::Picture> writeMenuBitmaps(bool software, const fs::path& out) {
    bench::GameRun run(false, software);
    eng::engine().loadSceneNow("Menu");
    MApplication::instance();
    run.frame();
    std::vector<bench::Picture> pictures = bench::picturesInUse();
    bench::writeReadyBitmaps(pictures, out);
    return pictures;
}

std::size_t filesIn(const fs::path& folder) {
    std::size_t n = 0;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec))
        n += e.is_regular_file() ? 1 : 0;
    return n;
}

} // namespace

int main(int argc, char** argv) {
    int runs = 21;
    bool software = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc)
            runs = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--software") == 0)
            software = true;
        else {
            std::fprintf(stderr, "usage: bench_startup [--runs N] [--software]\n");
            return 2;
        }
    }
    bench::defaultEnv("SDL_VIDEODRIVER", "offscreen");
    bench::defaultEnv("SDL_AUDIODRIVER", "dummy");
    // The game keeps its preferences and its picture cache away from the user's.
    const fs::path work = fs::temp_directory_path() / ("doctor-bench-startup-" + std::to_string(getpid()));
    const fs::path prefs = work / "prefs", cacheHome = work / "cache", bitmaps = work / "bitmaps";
    const fs::path pictureCache = cacheHome / "doctor" / "pictures";
    setenv("GAME_PREFS_DIR", prefs.c_str(), 1);
    // Mesa keeps its shader cache there too: the folder must exist for every program alike.
    fs::create_directories(cacheHome);
    setenv("XDG_CACHE_HOME", cacheHome.c_str(), 1);

    const std::vector<bench::Picture> pictures = writeMenuBitmaps(software, bitmaps);
    long bytes = 0;
    int vectors = 0;
    for (const bench::Picture& p : pictures) {
        bytes += p.bytes();
        vectors += p.vector ? 1 : 0;
    }

    std::vector<std::string> game = {GAME_BINARY, "--exit-after-first-frame", "--scene", "Menu"};
    std::vector<std::string> bare = {BARE_BINARY};
    std::vector<std::string> floor = {FLOOR_BINARY, "--pictures", bitmaps.string()};
    if (software) {
        game.push_back("--software");
        bare.push_back("--software");
        floor.push_back("--software");
    }
    enum Kind { Bare, Floor, Warm, Cold, Kinds };
    const char* names[Kinds] = {"bare", "floor", "warm", "cold"};
    std::vector<double> ms[Kinds];
    std::string renderer[Kinds];
    std::string floorPictures;
    // One run of each first, not counted: the page cache settles and the picture cache fills.
    bench::runChild(game);
    bench::runChild(bare);
    bench::runChild(floor);
    std::size_t coldFiles = 0;
    for (int i = 0; i < runs; ++i) {
        for (int k = 0; k < Kinds; ++k) {
            const Kind kind = static_cast<Kind>((k + i) % Kinds);
            if (kind == Cold) {
                std::error_code ec;
                fs::remove_all(pictureCache, ec);
            }
            bench::ChildResult r = bench::runChild(kind == Bare ? bare : kind == Floor ? floor : game);
            auto it = r.values.find("first-frame");
            if (r.status != 0 || it == r.values.end()) {
                std::fprintf(stderr, "%s failed (status %d):\n%s\n", names[kind], r.status, r.output.c_str());
                return 1;
            }
            if (kind == Cold) coldFiles = filesIn(pictureCache);
            if (kind == Floor) floorPictures = r.values["pictures"];
            ms[kind].push_back(static_cast<double>(std::atoll(it->second.c_str()) - r.startNs) / 1e6);
            renderer[kind] = r.values["renderer"];
        }
    }
    std::error_code ec;
    fs::remove_all(work, ec);

    double med[Kinds];
    for (int k = 0; k < Kinds; ++k)
        med[k] = bench::median(ms[k]);
    std::printf("video driver %s, renderer game=%s floor=%s bare=%s, %d runs each\n",
                std::getenv("SDL_VIDEODRIVER"), renderer[Warm].c_str(), renderer[Floor].c_str(),
                renderer[Bare].c_str(), runs);
    std::printf("menu pictures: %zu (%d SVG), %.1f MB decoded; the floor showed %s bitmaps; a cold run "
                "left %zu files in the picture cache\n",
                pictures.size(), vectors, static_cast<double>(bytes) / 1e6, floorPictures.c_str(), coldFiles);
    std::printf("bare window            first frame: median %6.1f ms, min %6.1f ms\n", med[Bare],
                bench::minimum(ms[Bare]));
    std::printf("floor (ready bitmaps)  first frame: median %6.1f ms, min %6.1f ms\n", med[Floor],
                bench::minimum(ms[Floor]));
    std::printf("game Menu, warm cache  first frame: median %6.1f ms, min %6.1f ms\n", med[Warm],
                bench::minimum(ms[Warm]));
    std::printf("game Menu, cold cache  first frame: median %6.1f ms, min %6.1f ms\n", med[Cold],
                bench::minimum(ms[Cold]));
    const double warm = med[Warm] / med[Floor], cold = med[Cold] / med[Floor];
    std::printf("warm / floor %.2f (target at most 1.10): %s\n", warm, warm <= 1.1 ? "met" : "MISSED");
    std::printf("cold / floor %.2f (target at most 1.50): %s\n", cold, cold <= 1.5 ? "met" : "MISSED");
    std::printf("warm / bare window %.2f, cold / bare window %.2f\n", med[Warm] / med[Bare],
                med[Cold] / med[Bare]);
    return 0;
}
