// Start-up: from process start to the first presented frame of "Menu", against the bare SDL
// program that opens the same window and presents one cleared frame. The two are run in turn,
// so that the machine's noise falls on both alike; the figure is the ratio of the medians.
//   bench_startup [--runs N] [--software]
// Environment: SDL_VIDEODRIVER (default offscreen), SDL_AUDIODRIVER (default dummy).
#include "BenchUtil.h"

#include <cstring>
#include <filesystem>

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
    // The game keeps its preferences away from the user's.
    const auto prefs =
        std::filesystem::temp_directory_path() / ("doctor-bench-startup-" + std::to_string(getpid()));
    setenv("GAME_PREFS_DIR", prefs.c_str(), 1);

    std::vector<std::string> game = {GAME_BINARY, "--exit-after-first-frame", "--scene", "Menu"};
    std::vector<std::string> bare = {BARE_BINARY};
    if (software) {
        game.push_back("--software");
        bare.push_back("--software");
    }
    std::vector<double> gameMs, bareMs;
    std::string gameRenderer, bareRenderer;
    // One run of each first, not counted: the page cache and the preference file settle.
    bench::runChild(game);
    bench::runChild(bare);
    for (int i = 0; i < runs; ++i) {
        for (int which = 0; which < 2; ++which) {
            // Alternate the order so neither always runs right after the other.
            const bool isGame = (which == 0) == (i % 2 == 0);
            bench::ChildResult r = bench::runChild(isGame ? game : bare);
            auto it = r.values.find("first-frame");
            if (r.status != 0 || it == r.values.end()) {
                std::fprintf(stderr, "%s failed (status %d):\n%s\n", isGame ? "game" : "bare", r.status,
                             r.output.c_str());
                return 1;
            }
            const double ms = static_cast<double>(std::atoll(it->second.c_str()) - r.startNs) / 1e6;
            (isGame ? gameMs : bareMs).push_back(ms);
            (isGame ? gameRenderer : bareRenderer) = r.values["renderer"];
        }
    }
    std::error_code ec;
    std::filesystem::remove_all(prefs, ec);

    const double g = bench::median(gameMs), b = bench::median(bareMs);
    std::printf("video driver %s, renderer game=%s bare=%s, %d runs each\n", std::getenv("SDL_VIDEODRIVER"),
                gameRenderer.c_str(), bareRenderer.c_str(), runs);
    std::printf("bare SDL  first frame: median %.1f ms, min %.1f ms\n", b, bench::minimum(bareMs));
    std::printf("game Menu first frame: median %.1f ms, min %.1f ms\n", g, bench::minimum(gameMs));
    std::printf("ratio %.2f (target at most 1.30): %s\n", g / b, g / b <= 1.3 ? "met" : "MISSED");
    return 0;
}
