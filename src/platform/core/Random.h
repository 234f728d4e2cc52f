#pragma once
// The shared random generator of the game. Seedable so that tests replay a level exactly.
#include <cstdint>

namespace eng::random {
/// Integer uniformly drawn with a <= value < b (a when b <= a).
int range(int a, int b);
/// Float uniformly drawn with a <= value <= b.
float rangeF(float a, float b);
void seed(std::uint32_t s);
} // namespace eng::random
