#pragma once
// The sanitizer build runs many times slower than the others (up to fifty times), and the wasm
// build under node three to five times. The heavy tests do a share of their cases there, chosen so
// that every case still runs in some combination (a language at some of the screen shapes, not at
// all of them), instead of only widening limits; the gcc build runs them all.
#include <cstddef>

#if defined(__SANITIZE_ADDRESS__) || defined(__EMSCRIPTEN__)
#define GAME_TEST_SLOW_BUILD 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define GAME_TEST_SLOW_BUILD 1
#endif
#endif

namespace testsupport {

#ifdef GAME_TEST_SLOW_BUILD
inline constexpr bool kSlowBuild = true;
inline constexpr std::size_t kSlowShare = 3; // one case in three
#else
inline constexpr bool kSlowBuild = false;
inline constexpr std::size_t kSlowShare = 1;
#endif

/// Whether case `i` of a table runs in this build: every case, or in the slow build one in
/// kSlowShare, shifted by `turn` (the index of the outer loop) so that the cases take turns.
inline bool runsHere(std::size_t i, std::size_t turn = 0) {
    return (i + turn) % kSlowShare == 0;
}

} // namespace testsupport
