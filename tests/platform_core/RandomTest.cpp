#include "platform/core/Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

namespace {

// The same seed must give the same levels on every build and C++ library: the first draws are
// fixed here, so a change of the generator or of its distributions shows.
TEST(Random, FirstDrawsOfASeedAreFixed) {
    eng::random::seed(20261224);
    std::vector<int> ints;
    for (int i = 0; i < 8; ++i)
        ints.push_back(eng::random::range(0, 100));
    std::vector<float> floats;
    for (int i = 0; i < 4; ++i)
        floats.push_back(eng::random::rangeF(-1.f, 1.f));
    const std::vector<int> wantInts = {32, 39, 81, 79, 36, 31, 24, 19};
    const std::vector<float> wantFloats = {0.459331274f, -0.552686214f, -0.635878086f, -0.661350727f};
    EXPECT_EQ(ints, wantInts);
    ASSERT_EQ(floats.size(), wantFloats.size());
    for (size_t i = 0; i < floats.size(); ++i)
        EXPECT_FLOAT_EQ(floats[i], wantFloats[i]) << i;
}

TEST(Random, DrawsStayInRangeAndCoverItEvenly) {
    eng::random::seed(7);
    struct Case {
        int a, b;
    } cases[] = {{0, 1}, {0, 7}, {-5, 5}, {3, 10}, {INT_MIN, INT_MAX}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.a) + ".." + std::to_string(c.b));
        for (int i = 0; i < 2000; ++i) {
            const int v = eng::random::range(c.a, c.b);
            ASSERT_GE(v, c.a);
            ASSERT_LT(v, c.b);
        }
    }
    EXPECT_EQ(eng::random::range(4, 4), 4);
    EXPECT_EQ(eng::random::range(5, 2), 5);
    EXPECT_EQ(eng::random::rangeF(2.f, 2.f), 2.f);

    // Seven values, 70,000 draws: each within 5 % of its 10,000 (about 5 standard deviations).
    std::vector<int> counts(7, 0);
    for (int i = 0; i < 70000; ++i)
        ++counts[static_cast<size_t>(eng::random::range(0, 7))];
    for (int n : counts)
        EXPECT_NEAR(n, 10000, 500);
    float lo = 1, hi = 0;
    for (int i = 0; i < 20000; ++i) {
        const float f = eng::random::rangeF(0.f, 1.f);
        ASSERT_GE(f, 0.f);
        ASSERT_LE(f, 1.f);
        lo = std::min(lo, f);
        hi = std::max(hi, f);
    }
    EXPECT_LT(lo, 0.001f);
    EXPECT_GT(hi, 0.999f);
}

} // namespace
