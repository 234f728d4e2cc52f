#pragma once
// What the system says about motion: the game's default for its less-motion switch
// (eng::motion::decorative, platform/scene/Motion.h) when no choice is stored.
namespace eng {

/// In the browser the page's `prefers-reduced-motion: reduce` media query; elsewhere false.
bool systemPrefersReducedMotion();

} // namespace eng
