#pragma once
// Whether the player asked for less motion: the one flag that every decoration which moves on
// its own (idle characters, confetti, twinkles) reads. Motion that the rules need (a tool in
// hand, a heal fading, a button's answer) moves whatever it says.
namespace eng::motion {

/// True while decorative motion is off. Off (false) until the game sets it.
bool less();
void setLess(bool on);

/// What the system says the user prefers: in the browser the page's `prefers-reduced-motion`
/// media query, elsewhere false. The game's default when no choice is stored.
bool systemPrefersLess();

} // namespace eng::motion
