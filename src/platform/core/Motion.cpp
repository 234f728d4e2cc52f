#include "platform/core/Motion.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace eng::motion {

namespace {
bool lessMotion = false;
} // namespace

bool less() {
    return lessMotion;
}

void setLess(bool on) {
    lessMotion = on;
}

#ifdef __EMSCRIPTEN__
// Read once at start; a page without matchMedia (node, the tests) says no.
EM_JS(int, game_prefers_reduced_motion, (), {
    return (typeof matchMedia == = 'function' && matchMedia('(prefers-reduced-motion: reduce)').matches) ? 1
                                                                                                         : 0;
});
bool systemPrefersLess() {
    return game_prefers_reduced_motion() != 0;
}
#else
bool systemPrefersLess() {
    return false;
}
#endif

} // namespace eng::motion
