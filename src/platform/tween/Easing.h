#pragma once
// Easing curves: maps normalised time 0..1 to eased progress. Every curve starts at 0 and ends
// at 1; back and elastic curves overshoot 1 on the way.
#include <array>

namespace eng {

enum class Ease {
    Linear,
    QuadIn,
    QuadOut,
    QuadInOut,
    CubicIn,
    CubicOut,
    CubicInOut,
    SineIn,
    SineOut,
    SineInOut,
    BackIn,
    BackOut,
    ElasticOut,
    BounceOut,
};

/// Every easing, in declaration order (for lookups and tests).
inline constexpr std::array<Ease, 14> kAllEases = {
    Ease::Linear,   Ease::QuadIn,     Ease::QuadOut,    Ease::QuadInOut, Ease::CubicIn,
    Ease::CubicOut, Ease::CubicInOut, Ease::SineIn,     Ease::SineOut,   Ease::SineInOut,
    Ease::BackIn,   Ease::BackOut,    Ease::ElasticOut, Ease::BounceOut,
};

/// Eased progress of `ease` at normalised time t; t is clamped to 0..1 (NaN counts as 0).
float ease(Ease ease, float t);

/// Name of an easing, e.g. "quadInOut" (for log lines and data files).
const char* easeName(Ease ease);

} // namespace eng
