#include "platform/core/Random.h"

#include <random>

namespace eng::random {
namespace {
// The engine's output is fixed by the C++ standard; the distributions are not (each C++ library
// has its own), so they are written here: the same seed gives the same levels on every build.
std::mt19937& gen() {
    static std::mt19937 g{std::random_device{}()};
    return g;
}

std::mt19937& effects() {
    static std::mt19937 g{std::random_device{}()};
    return g;
}
// The effects' stream starts from the same seed, moved so that the two streams differ.
constexpr std::uint32_t kEffectsSalt = 0x9e3779b9u;

// Uniform in [0, n) without bias: multiply and keep the high half, rejecting the few low halves
// that would favour some results (n > 0).
std::uint32_t below(std::mt19937& g, std::uint32_t n) {
    std::uint64_t m = std::uint64_t{g()} * n;
    auto low = static_cast<std::uint32_t>(m);
    if (low < n) {
        const std::uint32_t threshold = (0u - n) % n;
        while (low < threshold) {
            m = std::uint64_t{g()} * n;
            low = static_cast<std::uint32_t>(m);
        }
    }
    return static_cast<std::uint32_t>(m >> 32);
}

int rangeOf(std::mt19937& g, int a, int b) {
    if (b <= a) return a;
    const auto span = static_cast<std::uint32_t>(static_cast<std::int64_t>(b) - a);
    return static_cast<int>(static_cast<std::int64_t>(a) + below(g, span));
}

float rangeFOf(std::mt19937& g, float a, float b) {
    if (b <= a) return a;
    // 24 random bits: every float step of [0, 1) that a float's mantissa holds.
    const float unit = static_cast<float>(g() >> 8) * (1.f / 16777216.f);
    const float v = a + (b - a) * unit;
    return v > b ? b : v;
}
} // namespace

int range(int a, int b) {
    return rangeOf(gen(), a, b);
}

float rangeF(float a, float b) {
    return rangeFOf(gen(), a, b);
}

int effectRange(int a, int b) {
    return rangeOf(effects(), a, b);
}

float effectRangeF(float a, float b) {
    return rangeFOf(effects(), a, b);
}

void seed(std::uint32_t s) {
    gen().seed(s);
    effects().seed(s ^ kEffectsSalt);
}
} // namespace eng::random
