/*
 * Answers whether a resource is still on its way, and runs the registered callbacks when a part
 * lands. The answer comes from the override if one is set, else from the page in the browser, else
 * it is false.
 */
#include "platform/core/Parts.h"

#include <map>
#include <string>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace eng::parts {

namespace {
std::function<bool(std::string_view)>& override() {
    static std::function<bool(std::string_view)> f;
    return f;
}
std::map<int, std::function<void()>>& listeners() {
    static std::map<int, std::function<void()>> l;
    return l;
}
int nextId = 0;
} // namespace

bool coming(std::string_view path) {
    if (override()) return override()(path);
#ifdef __EMSCRIPTEN__
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wdollar-in-identifier-extension" // EM_ASM's argument names
    // A string_view need not end in a null, which UTF8ToString relies on.
    const std::string p(path);
    return EM_ASM_INT({ return Module.partComing && Module.partComing(UTF8ToString($0)) ? 1 : 0; },
                      p.c_str()) != 0;
#pragma clang diagnostic pop
#else
    return false;
#endif
}

void setComing(std::function<bool(std::string_view)> f) {
    override() = std::move(f);
}

int onArrival(std::function<void()> f) {
    // Ids start at 1 and grow, so the map runs listeners in order of registration.
    listeners()[++nextId] = std::move(f);
    return nextId;
}

void forget(int id) {
    listeners().erase(id);
}

void arrived() {
    // A listener may forget itself or add another while it runs: walk a copy.
    const auto now = listeners();
    // One forgotten during the walk is skipped; one added waits for the next arrival.
    for (const auto& [id, f] : now)
        if (listeners().count(id)) f();
}

} // namespace eng::parts

#ifdef __EMSCRIPTEN__
extern "C" EMSCRIPTEN_KEEPALIVE void game_part_arrived() {
    eng::parts::arrived();
}
#endif
