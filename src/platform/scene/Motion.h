#pragma once
// One switch for the motion that only decorates: idle blinks and breathing, waves, floating
// "z", sparkles and confetti. The game turns it off for players who want less motion; what the
// rules move (a heal fading, an instrument following the finger) never asks it.
namespace eng::motion {
/// True unless less motion was asked for (the default is on).
bool decorative();
void setDecorative(bool on);
} // namespace eng::motion
