// Component classes by the name scene files use.
#include "platform/core/SceneFile.h"

#include <map>

namespace eng {

namespace {
// Built on first use, so add() works even from another file's static initialiser.
std::map<std::string, ComponentRegistry::Factory>& factories() {
    static std::map<std::string, ComponentRegistry::Factory> m;
    return m;
}
} // namespace

void ComponentRegistry::add(const std::string& name, Factory f) {
    // Adding a name again replaces its factory.
    factories()[name] = std::move(f);
}
bool ComponentRegistry::has(const std::string& name) {
    return factories().count(name) != 0;
}
std::unique_ptr<Component> ComponentRegistry::create(const std::string& name) {
    // Looked up with find() because [] would insert an empty factory, which has() would then
    // report.
    auto it = factories().find(name);
    return it == factories().end() ? nullptr : it->second();
}

} // namespace eng
