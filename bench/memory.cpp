// Peak memory of a play-through: the play bot plays 20 levels from the main menu through the
// UI (with the game's own advertisements), every frame drawn in a window, as fast as it runs.
// The bound is the peak resident memory of the bare SDL program (same driver and renderer) plus
// the pictures the heaviest scene holds (of each scene visit, every picture drawn during it at
// the largest raster size it was drawn at, four bytes a texel; the visit with the most) plus
// 20 MiB. The pictures of the whole run are printed too.
//
// The game's renderer itself waits for each GL frame, so that its queue stays bounded where no
// display paces it; by default the benchmark also reads one pixel back after each frame, as
// before. --no-wait leaves that out, to show that the renderer's own wait holds memory.
//   bench_memory [--software] [--levels N] [--no-wait]
// Environment: SDL_VIDEODRIVER (default offscreen), SDL_AUDIODRIVER (default dummy).
#include "GameBench.h"

#include <algorithm>
#include <cstring>
#include <map>

int main(int argc, char** argv) {
    bool software = false;
    int levels = 20;
    bool wait = true;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--software") == 0)
            software = true;
        else if (std::strcmp(argv[i], "--no-wait") == 0)
            wait = false;
        else if (std::strcmp(argv[i], "--levels") == 0 && i + 1 < argc)
            levels = std::atoi(argv[++i]);
        else {
            std::fprintf(stderr, "usage: bench_memory [--software] [--levels N] [--no-wait]\n");
            return 2;
        }
    }
    bench::defaultEnv("SDL_VIDEODRIVER", "offscreen");
    bench::defaultEnv("SDL_AUDIODRIVER", "dummy");

    std::vector<std::string> bare = {BARE_BINARY};
    if (software) bare.push_back("--software");
    const bench::ChildResult b = bench::runChild(bare);
    if (b.status != 0 || !b.values.count("peak-rss-kb")) {
        std::fprintf(stderr, "bare SDL program failed:\n%s\n", b.output.c_str());
        return 1;
    }
    const long bareKb = std::atol(b.values.at("peak-rss-kb").c_str());

    const auto t0 = bench::nowNs();
    std::map<std::string, long> inUse; // picture -> decoded bytes, over the whole run
    std::map<std::string, long> visit; // the same, over the current scene visit
    eng::ObjectId visitCamera = 0;
    long heaviestBytes = 0;
    std::size_t heaviestCount = 0;
    std::string heaviestScene;
    long framesRun = 0, peakSeen = 0, anonAtPeak = 0, fileAtPeak = 0;
    std::vector<int> completed;
    std::string failure, driver;
    {
        bench::GameRun run(false, software, 1280, 720, true);
        eng::Renderer* renderer = run.runtime().renderer();
        if (!renderer) {
            std::fprintf(stderr, "no window renderer\n");
            return 1;
        }
        driver = renderer->driverName();
        eng::engine().loadSceneNow("Menu");
        MApplication::instance();
        size_t reported = 0;
        const bot::PlayBot* self = nullptr;
        bot::PlayBot player([&] {
            run.runtime().frame(1.f / 60.f);
            if (wait) run.sync();
            // The kernel updates the high-water mark lazily: keep our own.
            const long now = bench::rssKb();
            if (std::getenv("BENCH_HWM_STEPS")) {
                static long lastHwm = 0;
                const long hwm = bench::peakRssKb();
                if (hwm > lastHwm + 4096)
                    std::printf("    frame %ld, scene %s, raster scale %.2f: high-water mark %.1f MB, "
                                "resident now %.1f MB\n",
                                framesRun, eng::engine().sceneName().c_str(),
                                eng::drawing::textures().rasterScale(), static_cast<double>(hwm) / 1024.0,
                                static_cast<double>(now) / 1024.0);
                lastHwm = std::max(lastHwm, hwm);
            }
            if (now > peakSeen) {
                peakSeen = now;
                anonAtPeak = bench::statusKb("RssAnon");
                fileAtPeak = bench::statusKb("RssFile");
            }
            if (self && self->completed().size() != reported) {
                reported = self->completed().size();
                std::printf("  after level %zu: resident %.1f MB (%.1f MB anonymous), pictures held %zu\n",
                            reported, static_cast<double>(bench::rssKb()) / 1024.0,
                            static_cast<double>(bench::statusKb("RssAnon")) / 1024.0,
                            eng::drawing::textures().size());
            }
            // A scene load makes a new main camera: a new visit.
            const eng::Camera* cam = eng::Camera::main();
            const eng::ObjectId camId = cam ? cam->gameObject().id() : 0;
            if (camId != visitCamera) {
                visitCamera = camId;
                visit.clear();
            }
            // Sampled every few frames: enough to see every scene's pictures.
            if (++framesRun % 5 == 0) {
                for (const bench::Picture& p : bench::picturesInUse()) {
                    inUse[p.path] = std::max(inUse[p.path], p.bytes());
                    visit[p.path] = std::max(visit[p.path], p.bytes());
                }
                long held = 0;
                for (const auto& [path, bytes] : visit)
                    held += bytes;
                if (held > heaviestBytes) {
                    heaviestBytes = held;
                    heaviestScene = eng::engine().sceneName();
                    heaviestCount = visit.size();
                }
            }
            return true;
        });
        self = &player;
        if (!player.play(levels)) failure = player.failure();
        completed = player.completed();
    }
    const long peakKb = std::max(bench::peakRssKb(), peakSeen);
    long pictureBytes = 0;
    for (const auto& [key, bytes] : inUse)
        pictureBytes += bytes;
    const double seconds = static_cast<double>(bench::nowNs() - t0) / 1e9;

    const double boundKb =
        static_cast<double>(bareKb) + static_cast<double>(heaviestBytes) / 1024.0 + 20.0 * 1024.0;
    std::printf("renderer %s (bare: %s), 1280 x 720, %s\n", driver.c_str(),
                b.values.count("renderer") ? b.values.at("renderer").c_str() : "?",
                wait ? "each frame also read back" : "no read-back by the benchmark");
    std::printf("play-through: %zu of %d levels in %ld frames, %.0f s%s%s\n", completed.size(), levels,
                framesRun, seconds, failure.empty() ? "" : ", stopped: ", failure.c_str());
    if (std::getenv("BENCH_LIST_PICTURES"))
        for (const auto& [key, bytes] : inUse)
            std::printf("    %-40s %8.2f MB\n", key.c_str(), static_cast<double>(bytes) / 1e6);
    std::printf("pictures drawn in the whole run: %zu, %.1f MiB decoded\n", inUse.size(),
                static_cast<double>(pictureBytes) / 1048576.0);
    std::printf("the heaviest scene (\"%s\") holds %zu pictures, %.1f MiB decoded\n", heaviestScene.c_str(),
                heaviestCount, static_cast<double>(heaviestBytes) / 1048576.0);
    std::printf("bare SDL peak resident memory: %.1f MiB\n", static_cast<double>(bareKb) / 1024.0);
    std::printf(
        "game peak resident memory:     %.1f MiB (at the peak: %.1f MiB anonymous, %.1f MiB file-backed)\n",
        static_cast<double>(peakKb) / 1024.0, static_cast<double>(anonAtPeak) / 1024.0,
        static_cast<double>(fileAtPeak) / 1024.0);
    std::printf("bound bare + heaviest scene's pictures + 20 MiB: %.1f MiB -> %.2f of the bound: %s\n",
                boundKb / 1024.0, static_cast<double>(peakKb) / boundKb,
                static_cast<double>(peakKb) <= boundKb ? "met" : "MISSED");
    return failure.empty() ? 0 : 1;
}
