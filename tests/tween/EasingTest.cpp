/*
 * Checks the easing curves, which map a time from 0 to 1 to a progress value. Two tests walk
 * kAllEases, so a curve added to that list is checked for its ends, its clamping and, unless
 * excluded by name, its steady rise. The others pin chosen values and the symmetry of the in-out
 * curves.
 */
#include "platform/tween/Easing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {
using eng::Ease;

TEST(Easing, EveryCurveRunsFromZeroToOne) {
    for (Ease e : eng::kAllEases) {
        SCOPED_TRACE(eng::easeName(e));
        EXPECT_NEAR(eng::ease(e, 0.0f), 0.0f, 1e-6f);
        EXPECT_NEAR(eng::ease(e, 1.0f), 1.0f, 1e-6f);
        // Out-of-range time is clamped, so a late frame cannot push a value past its end.
        EXPECT_FLOAT_EQ(eng::ease(e, -0.5f), eng::ease(e, 0.0f));
        EXPECT_FLOAT_EQ(eng::ease(e, 2.0f), eng::ease(e, 1.0f));
        // NaN compares false with everything and can slip through a clamp made of comparisons, so
        // it is pinned to the start value.
        EXPECT_FLOAT_EQ(eng::ease(e, std::nanf("")), eng::ease(e, 0.0f));
    }
}

TEST(Easing, KnownValuesInside) {
    struct Case {
        Ease e;
        float t;
        float expected;
    };
    // In-out curves are sampled in both halves, as each half has its own formula: QuadInOut gives
    // 2 * 0.25^2 = 0.125 at 0.25 and 1 - 0.125 = 0.875 at 0.75. BackIn dips below 0 and BackOut
    // rises above 1 by the same 0.0876975.
    const Case cases[] = {
        {Ease::Linear, 0.3f, 0.3f},
        {Ease::QuadIn, 0.5f, 0.25f},
        {Ease::QuadOut, 0.5f, 0.75f},
        {Ease::QuadInOut, 0.25f, 0.125f},
        {Ease::QuadInOut, 0.75f, 0.875f},
        {Ease::CubicIn, 0.5f, 0.125f},
        {Ease::CubicOut, 0.5f, 0.875f},
        {Ease::CubicInOut, 0.25f, 0.0625f},
        {Ease::CubicInOut, 0.75f, 0.9375f},
        {Ease::SineIn, 0.5f, 1.0f - std::sqrt(0.5f)},
        {Ease::SineOut, 0.5f, std::sqrt(0.5f)},
        {Ease::SineInOut, 0.25f, (1.0f - std::sqrt(0.5f)) / 2},
        {Ease::BackIn, 0.5f, -0.0876975f},
        {Ease::BackOut, 0.5f, 1.0876975f},
        {Ease::ElasticOut, 0.075f, 1.0f}, // first crossing of the end value
        {Ease::ElasticOut, 0.1f, 1.25f},  // first overshoot peak: 1 + 2^-1 * sin(pi/6)
        {Ease::BounceOut, 1.0f / 2.75f, 1.0f},
        {Ease::BounceOut, 1.5f / 2.75f, 0.75f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(eng::easeName(c.e)) + " at " + std::to_string(c.t));
        EXPECT_NEAR(eng::ease(c.e, c.t), c.expected, 1e-5f);
    }
}

TEST(Easing, InOutCurvesArePointSymmetric) {
    // Turning the curve half round about (0.5, 0.5) must give the same curve.
    for (Ease e : {Ease::Linear, Ease::QuadInOut, Ease::CubicInOut, Ease::SineInOut}) {
        SCOPED_TRACE(eng::easeName(e));
        for (float t : {0.1f, 0.3f, 0.5f, 0.8f})
            EXPECT_NEAR(eng::ease(e, t), 1.0f - eng::ease(e, 1.0f - t), 1e-6f);
    }
}

TEST(Easing, NonOvershootingCurvesRiseMonotonically) {
    for (Ease e : eng::kAllEases) {
        // These leave the range or turn back: BounceOut, for one, reaches 1 at 1 / 2.75 and is
        // down to 0.75 at 1.5 / 2.75.
        if (e == Ease::BackIn || e == Ease::BackOut || e == Ease::ElasticOut || e == Ease::BounceOut)
            continue;
        SCOPED_TRACE(eng::easeName(e));
        float prev = 0;
        for (int i = 1; i <= 100; ++i) {
            float v = eng::ease(e, static_cast<float>(i) / 100);
            EXPECT_GE(v, prev);
            prev = v;
        }
    }
}

} // namespace
