#pragma once
// The shared random generator of the game. Seedable so that tests replay a level exactly.
#include <cstdint>

namespace eng::random {
/// Integer uniformly drawn with a <= value < b (a when b <= a).
int range(int a, int b);
/// Float uniformly drawn with a <= value <= b.
float rangeF(float a, float b);
/// Seeds the game's stream and, from the same seed, the effects' stream below.
void seed(std::uint32_t s);

/// A second stream for what only looks random (particles, blinks): effects draw from it, so
/// that adding or removing one never shifts what the game's stream gives the level.
int effectRange(int a, int b);
float effectRangeF(float a, float b);
} // namespace eng::random
