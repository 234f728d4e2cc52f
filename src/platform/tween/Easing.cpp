/*
 * Turns normalised time into eased progress with one closed formula per curve, computed in double
 * and returned as float. The input is clamped before a curve is chosen, so the formulas, bounceOut
 * included, only meet values from 0 to 1. No state is kept between calls, so a caller may sample a
 * curve in any order. The names come from a second switch over the same enum, so a new curve needs
 * a case in both.
 */
#include "platform/tween/Easing.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace eng {
namespace {
constexpr double kPi = std::numbers::pi;
constexpr double kBack = 1.70158; // the usual overshoot of about 10 %

// Four parabolas of equal steepness, one per bounce: each branch shifts t so that 0 falls on the
// bounce's lowest point, then adds the height of that point. For t = 0.5 the second branch gives
// 7.5625 * 0.04545² + 0.75 = 0.765625.
double bounceOut(double t) {
    constexpr double n = 7.5625, d = 2.75;
    if (t < 1 / d) return n * t * t;
    if (t < 2 / d) {
        t -= 1.5 / d;
        return n * t * t + 0.75;
    }
    if (t < 2.5 / d) {
        t -= 2.25 / d;
        return n * t * t + 0.9375;
    }
    t -= 2.625 / d;
    return n * t * t + 0.984375;
}
} // namespace

float ease(Ease e, float tf) {
    // std::clamp would hand NaN back unchanged, because both of its comparisons are false.
    double t = std::isnan(tf) ? 0.0 : std::clamp(static_cast<double>(tf), 0.0, 1.0);
    // A value outside the enum matches no case and keeps this linear result.
    double r = t;
    switch (e) {
    case Ease::Linear:
        r = t;
        break;
    case Ease::QuadIn:
        r = t * t;
        break;
    case Ease::QuadOut:
        r = 1 - (1 - t) * (1 - t);
        break;
    case Ease::QuadInOut:
        // Two mirrored halves that meet at 0.5: t = 0.25 gives 0.125 and t = 0.75 gives 0.875.
        r = t < 0.5 ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2) / 2;
        break;
    case Ease::CubicIn:
        r = t * t * t;
        break;
    case Ease::CubicOut:
        r = 1 - std::pow(1 - t, 3);
        break;
    case Ease::CubicInOut:
        r = t < 0.5 ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3) / 2;
        break;
    case Ease::SineIn:
        r = 1 - std::cos(t * kPi / 2);
        break;
    case Ease::SineOut:
        r = std::sin(t * kPi / 2);
        break;
    case Ease::SineInOut:
        r = -(std::cos(kPi * t) - 1) / 2;
        break;
    case Ease::BackIn:
        // Goes below 0 before it rises, about -0.088 at t = 0.5, so apply functions must cope with
        // negative progress.
        r = (kBack + 1) * t * t * t - kBack * t * t;
        break;
    case Ease::BackOut:
        r = 1 + (kBack + 1) * std::pow(t - 1, 3) + kBack * std::pow(t - 1, 2);
        break;
    case Ease::ElasticOut:
        // The decaying sine never lands exactly on 1 by itself: pin the ends.
        if (t <= 0)
            r = 0;
        else if (t >= 1)
            r = 1;
        else
            r = std::pow(2, -10 * t) * std::sin((t * 10 - 0.75) * (2 * kPi / 3)) + 1;
        break;
    case Ease::BounceOut:
        r = bounceOut(t);
        break;
    }
    return static_cast<float>(r);
}

const char* easeName(Ease e) {
    switch (e) {
    case Ease::Linear:
        return "linear";
    case Ease::QuadIn:
        return "quadIn";
    case Ease::QuadOut:
        return "quadOut";
    case Ease::QuadInOut:
        return "quadInOut";
    case Ease::CubicIn:
        return "cubicIn";
    case Ease::CubicOut:
        return "cubicOut";
    case Ease::CubicInOut:
        return "cubicInOut";
    case Ease::SineIn:
        return "sineIn";
    case Ease::SineOut:
        return "sineOut";
    case Ease::SineInOut:
        return "sineInOut";
    case Ease::BackIn:
        return "backIn";
    case Ease::BackOut:
        return "backOut";
    case Ease::ElasticOut:
        return "elasticOut";
    case Ease::BounceOut:
        return "bounceOut";
    }
    return "?";
}

} // namespace eng
