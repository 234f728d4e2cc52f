#include "platform/core/ReducedMotion.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace eng {

#ifdef __EMSCRIPTEN__
// Asked once at start; where there is no matchMedia (node, the tests) the answer is no.
// Not formatted: clang-format takes the JavaScript for C++ and splits its "===".
// clang-format off
EM_JS(int, game_prefers_reduced_motion, (), {
    return (typeof matchMedia === 'function' && matchMedia('(prefers-reduced-motion: reduce)').matches) ? 1 : 0;
});
// clang-format on
bool systemPrefersReducedMotion() {
    return game_prefers_reduced_motion() != 0;
}
#else
bool systemPrefersReducedMotion() {
    return false;
}
#endif

} // namespace eng
