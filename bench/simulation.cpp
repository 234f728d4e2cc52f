// Simulation cost: one headless frame of the game scene (update, delayed calls, tweens, physics
// and contacts, GUI pass; no drawing) with an instrument held and swept by a finger.
//   BM_HeaviestLevel     level index 30 with the seed that places the most damages (the scene of
//                        bench_frame); the finger circles away from the injuries
//   BM_Damages/N         the same scene with N damages (10 to 100) placed on the anchors, of the
//                        kinds the wound instrument does not heal, and the finger sweeping over
//                        the characters: every frame has contacts, none of them heals, so the
//                        scene stays the same; the complexity fit says how the cost grows
// Run: bench_simulation [Google Benchmark options]
#include "GameBench.h"

#include "game/DamageScript.h"
#include "platform/core/Camera.h"
#include "platform/core/Engine.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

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
BENCHMARK(BM_HeaviestLevel)->Unit(benchmark::kMicrosecond);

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
    ->Arg(20)
    ->Arg(40)
    ->Arg(80)
    ->Arg(100)
    ->Unit(benchmark::kMicrosecond)
    ->Complexity();

} // namespace

BENCHMARK_MAIN();
