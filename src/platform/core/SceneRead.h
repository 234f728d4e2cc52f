#pragma once
// The scene reader's parts that its two files share: the state of one file's load, the typed
// reads of a JSON value, and the reading of an object's components. Only the reader's sources
// include this (it brings nlohmann-json, which is private to the engine's core library).
#include "platform/core/Object.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace eng::scenefile::detail {
using nlohmann::json;

struct LoadContext {
    std::string label;
    bool asTemplate = false;
    std::unordered_map<std::string, GameObject*> ids;
    std::set<std::string> ambiguous;
    std::vector<std::function<void()>> deferred;
    std::vector<GameObject*> created;
    int errors = 0;
    int objects = 0; // made so far, template copies with all their objects
    bool overBudgetSaid = false;

    void error(const std::string& object, const std::string& component, const std::string& field,
               const std::string& problem) {
        ++errors;
        std::string line = label;
        if (!object.empty()) line += ": object \"" + object + "\"";
        if (!component.empty()) line += ": component \"" + component + "\"";
        if (!field.empty()) line += ": field \"" + field + "\"";
        log::error(line + ": " + problem);
    }
    /// References name objects anywhere in the file, so they are resolved once all exist.
    void resolveReferences() {
        for (auto& d : deferred)
            d();
        deferred.clear();
    }
    void registerId(const std::string& id, GameObject* o) {
        if (ids.count(id))
            ambiguous.insert(id);
        else
            ids[id] = o;
    }
};

// Typed reads that never throw: nothing when the value is of another kind or out of range. Every
// read of a file's value goes through these (or a kind test), so that a wrong kind anywhere is an
// error line and never an exception out of the reader.
const json* member(const json& j, const char* key);
std::optional<std::string> asString(const json& j);
std::optional<bool> asBool(const json& j);
std::optional<int> asInt(const json& j);
std::optional<float> asFloat(const json& j);
/// A short, bounded text of a value for an error line: deep or long values are cut, so that a
/// hostile value costs neither deep recursion nor a huge line.
std::string describe(const json& j, int depth = 2);
bool readFloats(const json& j, float* out, size_t minN, size_t maxN);

/// The template at `path` for an object or a field; a missing one, a cycle of templates and a
/// chain of too many are error lines, and give null.
GameObject* loadTemplateChecked(const std::string& path, LoadContext& ctx, const std::string& object,
                                const std::string& component, const std::string& field);
/// Attaches the components of a "components" list to `o` and reads their fields.
void readComponents(const json& list, GameObject& o, const std::string& name, LoadContext& ctx);

} // namespace eng::scenefile::detail
