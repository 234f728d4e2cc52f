// Simulation cost: one headless frame of the game scene (update, delayed calls, tweens, physics
// and contacts, GUI pass; no drawing) with an instrument held and swept by a finger.
//   BM_HeaviestLevel     level index 30 with the seed that places the most damages (the scene of
//                        bench_frame); the finger circles away from the injuries
//   BM_Damages/N         the same scene with N damages (10 to 400) placed on the anchors (beyond
//                        the level's anchors, on copies of them a little way off), of the kinds
//                        the wound instrument does not heal, and the finger sweeping over the
//                        characters: every frame has contacts, none of them heals, so the scene
//                        stays the same
// After the runs it prints the line through the medians at 10 to 100 damages and how far every
// size lies from it (linear growth: every point within 15 %). The repetitions of all benchmarks
// are interleaved in a random order, so that the machine's noise falls on every size alike.
// Run: bench_simulation [Google Benchmark options] (default: 5 repetitions, interleaved)
#include "GameBench.h"

#include "game/DamageScript.h"
#include "platform/core/Camera.h"
#include "platform/core/Engine.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kLevel = 30;

// One headless game for all benchmarks of this program (the engine is process-wide).
bench::GameRun& run() {
    static auto r = std::make_unique<bench::GameRun>(true, false);
    return *r;
}

std::uint32_t heaviest(int* damages) {
    static int most = 0;
    static const std::uint32_t seed = bench::heaviestSeed(kLevel, 100, &most);
    if (damages) *damages = most;
    return seed;
}

// Loads the level and puts the wound instrument in hand through the tray.
Game* loadWithInstrument(benchmark::State& state, std::uint32_t seed) {
    Game* game = run().loadGame(kLevel, seed);
    bot::PlayBot player = run().player();
    if (!game || !player.tapNamed("moveBtn") ||
        !player.tapButton(game->btns[0]->getComponent<MButton>(), "tray button 0")) {
        state.SkipWithError(("could not take an instrument: " + player.failure()).c_str());
        return nullptr;
    }
    return game;
}

void BM_HeaviestLevel(benchmark::State& state) {
    int damages = 0;
    const std::uint32_t seed = heaviest(&damages);
    Game* game = loadWithInstrument(state, seed);
    if (!game) return;
    eng::Input& in = eng::engine().input();
    const eng::Vec2 centre{1280 * 0.78f, 720 * 0.45f};
    in.touchDown(0, bench::sweepPoint(0, centre, 70));
    int step = 0;
    for (int i = 0; i < 60; ++i) {
        in.touchMove(0, bench::sweepPoint(++step, centre, 70));
        run().runtime().frame(1.f / 60.f);
    }
    const int healed = game->CurrentCountHeal;
    for (auto _ : state) {
        in.touchMove(0, bench::sweepPoint(++step, centre, 70));
        run().runtime().frame(1.f / 60.f);
    }
    in.touchUp(0, bench::sweepPoint(step, centre, 70));
    state.counters["damages"] = damages;
    if (game->CurrentCountHeal != healed) state.SkipWithError("a heal happened: the scene changed");
}
// Fixed iteration counts: interleaved repetitions with counts of their own would differ, and
// Google Benchmark's statistics refuse that.
constexpr int kIterations = 3000;
BENCHMARK(BM_HeaviestLevel)->Unit(benchmark::kMicrosecond)->Iterations(kIterations);

void BM_Damages(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Game* game = loadWithInstrument(state, 1);
    if (!game) return;
    // The level's own damages go; n damages take their place, one per anchor.
    const std::string why = bench::placeDamages(*game, n, [] { run().runtime().frame(1.f / 60.f); });
    if (!why.empty()) {
        state.SkipWithError(why.c_str());
        return;
    }
    // The finger sweeps to and fro over the box of the anchors, on the screen.
    const bench::AnchorSweep sweep(*game);
    eng::Input& in = eng::engine().input();
    int step = 0;
    auto finger = [&](int i) { return sweep.at(i); };
    in.touchDown(0, finger(0));
    for (int i = 0; i < 30; ++i) {
        in.touchMove(0, finger(++step));
        run().runtime().frame(1.f / 60.f);
    }
    for (auto _ : state) {
        in.touchMove(0, finger(++step));
        run().runtime().frame(1.f / 60.f);
    }
    in.touchUp(0, finger(step));
    state.SetComplexityN(n);
    state.counters["damages"] = n;
    if (game->CurrentCountHeal != 0) state.SkipWithError("a heal happened: the scene changed");
}
BENCHMARK(BM_Damages)
    ->Arg(10)
    ->Arg(25)
    ->Arg(50)
    ->Arg(100)
    ->Arg(200)
    ->Arg(400)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(kIterations);

// Keeps the CPU time of every run of BM_Damages (each repetition) beside the console output.
class Collect : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            if (r.run_name.function_name != "BM_Damages" || r.error_occurred) continue;
            const double n = r.counters.at("damages").value;
            if (r.run_type == Run::RT_Iteration)
                times[n].push_back(r.GetAdjustedCPUTime());
            else if (r.aggregate_name == "median") // the repetitions themselves were not reported
                medians[n] = r.GetAdjustedCPUTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<double, std::vector<double>> times; // damages -> µs of each repetition
    std::map<double, double> medians;            // damages -> µs, median of the repetitions

    std::map<double, double> result() const {
        std::map<double, double> out = medians;
        for (const auto& [n, t] : times)
            out[n] = bench::median(t);
        return out;
    }
};

// The least-squares line through the medians at 10 to 100 damages, and each size's distance
// from it.
int reportLinearity(const Collect& c) {
    const std::map<double, double> medians = c.result();
    std::vector<std::pair<double, double>> fit;
    for (const auto& [n, m] : medians)
        if (n <= 100) fit.emplace_back(n, m);
    if (fit.size() < 2) return 0;
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (auto [x, y] : fit) {
        sx += x;
        sy += y;
        sxx += x * x;
        sxy += x * y;
    }
    const double k = static_cast<double>(fit.size());
    const double slope = (k * sxy - sx * sy) / (k * sxx - sx * sx);
    const double base = (sy - slope * sx) / k;
    std::printf("\nline through the medians at 10-100 damages: %.2f us + %.4f us x damages\n", base, slope);
    std::printf("damages  median us  line us  off the line\n");
    double worst = 0;
    for (const auto& [n, m] : medians) {
        const double line = base + slope * n;
        const double off = m / line - 1;
        worst = std::max(worst, std::abs(off));
        std::printf("%7.0f  %9.2f  %7.2f  %+6.1f %%\n", n, m, line, 100 * off);
    }
    std::printf("every point within %.1f %% of the line (target at most 15 %%): %s\n", 100 * worst,
                worst <= 0.15 ? "met" : "MISSED");
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<char*> args(argv, argv + argc);
    std::string reps = "--benchmark_repetitions=5", mix = "--benchmark_enable_random_interleaving=true";
    bool hasReps = false, hasMix = false;
    for (int i = 1; i < argc; ++i) {
        hasReps |= std::string(argv[i]).rfind("--benchmark_repetitions", 0) == 0;
        hasMix |= std::string(argv[i]).rfind("--benchmark_enable_random_interleaving", 0) == 0;
    }
    if (!hasReps) args.push_back(reps.data());
    if (!hasMix) args.push_back(mix.data());
    int n = static_cast<int>(args.size());
    benchmark::Initialize(&n, args.data());
    if (benchmark::ReportUnrecognizedArguments(n, args.data())) return 1;
    // The search runs a runtime of its own, which would reset the shared one: before any run,
    // whatever order the runs come in.
    heaviest(nullptr);
    Collect reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return reportLinearity(reporter);
}
