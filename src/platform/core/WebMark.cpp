#include "platform/core/WebMark.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

namespace eng {
namespace {
// clang-format off
EM_JS(void, web_mark, (const char* name), {
    if (typeof performance !== 'undefined' && performance.mark) performance.mark(UTF8ToString(name));
});
// clang-format on
} // namespace

void webMark(const char* name) {
    web_mark(name);
}
} // namespace eng
#endif
