#include "platform/core/Random.h"

#include <random>

namespace eng::random {
namespace {
std::mt19937& gen() {
    static std::mt19937 g{std::random_device{}()};
    return g;
}
} // namespace

int range(int a, int b) {
    if (b <= a) return a;
    return std::uniform_int_distribution<int>(a, b - 1)(gen());
}
float rangeF(float a, float b) {
    if (b <= a) return a;
    return std::uniform_real_distribution<float>(a, b)(gen());
}
void seed(std::uint32_t s) {
    gen().seed(s);
}
} // namespace eng::random
