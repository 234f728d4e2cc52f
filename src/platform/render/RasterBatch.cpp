#include "platform/render/Texture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace eng {

namespace {
// Beyond a few threads a start gains little and takes the cores of everything else.
constexpr unsigned kMaxThreads = 4;
} // namespace

bool RasterCache::storeSvg(std::string_view svg, std::uint64_t content, int w, int h) const {
    SDL_RWops* rw = SDL_RWFromConstMem(svg.data(), static_cast<int>(svg.size()));
    if (!rw) return false;
    SurfacePtr s(IMG_LoadSizedSVG_RW(rw, w, h));
    SDL_RWclose(rw);
    return s && store(content, w, h, *s);
}

void rasterizeTogether(const std::filesystem::path& folder, std::vector<RasterJob> jobs) {
    if (jobs.empty()) return;
    // The largest first: the last one started decides when all are done.
    std::stable_sort(jobs.begin(), jobs.end(), [](const RasterJob& a, const RasterJob& b) {
        return static_cast<long long>(a.w) * a.h > static_cast<long long>(b.w) * b.h;
    });
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const auto threads = static_cast<unsigned>(std::min<std::size_t>({jobs.size(), cores, kMaxThreads}));
    struct Shared {
        const std::filesystem::path& folder;
        std::vector<RasterJob>& jobs;
        std::atomic<std::size_t> next{0};
    } shared{folder, jobs};
    auto work = [](void* p) -> int {
        auto& s = *static_cast<Shared*>(p);
        // A cache of each thread's own, silent: the log is the main thread's, and the draw
        // reports what failed here when it tries again.
        const RasterCache cache(s.folder, false);
        for (std::size_t i = s.next++; i < s.jobs.size(); i = s.next++)
            cache.storeSvg(s.jobs[i].svg, s.jobs[i].content, s.jobs[i].w, s.jobs[i].h);
        return 0;
    };
    // SDL's threads: SDL frees what a thread of its own keeps (the error text of a picture that
    // failed) when it ends.
    std::vector<SDL_Thread*> pool;
    for (unsigned t = 1; t < threads; ++t)
        if (SDL_Thread* th = SDL_CreateThread(work, "raster", &shared)) pool.push_back(th);
    work(&shared); // the calling thread is one of them
    for (SDL_Thread* th : pool)
        SDL_WaitThread(th, nullptr);
}

} // namespace eng
