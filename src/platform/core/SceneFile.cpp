#include "platform/core/SceneFile.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Parts.h"
#include "platform/core/Reflect.h"
#include "platform/core/Resources.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <any>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <unordered_map>

namespace eng {
using nlohmann::json;

// ---------------------------------------------------------------- resource refs

namespace {
std::function<std::shared_ptr<const Sprite>(const std::string&)>& spriteLoader() {
    static std::function<std::shared_ptr<const Sprite>(const std::string&)> f;
    return f;
}
std::function<std::shared_ptr<AudioClip>(const std::string&)>& clipLoader() {
    static std::function<std::shared_ptr<AudioClip>(const std::string&)> f;
    return f;
}
} // namespace

SpriteRef SpriteRef::load(const std::string& path) {
    SpriteRef r{path, nullptr};
    if (!path.empty() && spriteLoader()) r.sprite = spriteLoader()(path);
    return r;
}
void SpriteRef::setLoader(std::function<std::shared_ptr<const Sprite>(const std::string&)> l) {
    spriteLoader() = std::move(l);
}
ClipRef ClipRef::load(const std::string& path) {
    ClipRef r{path, nullptr};
    // A sound of a part still on its way keeps its path only: its holder asks again on arrival.
    if (!path.empty() && clipLoader() && !parts::coming(path)) r.clip = clipLoader()(path);
    return r;
}
void ClipRef::setLoader(std::function<std::shared_ptr<AudioClip>(const std::string&)> l) {
    clipLoader() = std::move(l);
}

// ---------------------------------------------------------------- registry

namespace {
std::map<std::string, ComponentRegistry::Factory>& factories() {
    static std::map<std::string, ComponentRegistry::Factory> m;
    return m;
}
} // namespace

void ComponentRegistry::add(const std::string& name, Factory f) {
    factories()[name] = std::move(f);
}
bool ComponentRegistry::has(const std::string& name) {
    return factories().count(name) != 0;
}
std::unique_ptr<Component> ComponentRegistry::create(const std::string& name) {
    auto it = factories().find(name);
    return it == factories().end() ? nullptr : it->second();
}

// ---------------------------------------------------------------- loading

namespace {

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
const json* member(const json& j, const char* key) {
    if (!j.is_object()) return nullptr;
    auto it = j.find(key);
    return it == j.end() ? nullptr : &*it;
}
std::optional<std::string> asString(const json& j) {
    if (!j.is_string()) return std::nullopt;
    return j.get_ref<const std::string&>();
}
std::optional<bool> asBool(const json& j) {
    if (!j.is_boolean()) return std::nullopt;
    return j.get<bool>();
}
std::optional<int> asInt(const json& j) {
    if (j.is_number_unsigned()) {
        const auto v = j.get<std::uint64_t>();
        if (v > static_cast<std::uint64_t>(INT_MAX)) return std::nullopt;
        return static_cast<int>(v);
    }
    if (j.is_number_integer()) {
        const auto v = j.get<std::int64_t>();
        if (v < INT_MIN || v > INT_MAX) return std::nullopt;
        return static_cast<int>(v);
    }
    return std::nullopt;
}
std::optional<float> asFloat(const json& j) {
    if (!j.is_number()) return std::nullopt;
    const double d = j.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(FLT_MAX)) return std::nullopt;
    return static_cast<float>(d);
}

/// A short, bounded text of a value for an error line: deep or long values are cut, so that a
/// hostile value costs neither deep recursion nor a huge line.
std::string describe(const json& j, int depth = 2) {
    switch (j.type()) {
    case json::value_t::string: {
        const std::string& s = j.get_ref<const std::string&>();
        if (s.size() <= 40) return j.dump();
        return json(s.substr(0, 40)).dump(-1, ' ', false, json::error_handler_t::replace) + "...";
    }
    case json::value_t::array:
    case json::value_t::object: {
        const bool isArray = j.is_array();
        if (j.empty()) return isArray ? "[]" : "{}";
        if (depth <= 0) return isArray ? "[...]" : "{...}";
        std::string out = isArray ? "[" : "{";
        size_t n = 0;
        for (auto it = j.begin(); it != j.end(); ++it, ++n) {
            if (n == 4) {
                out += ", ...";
                break;
            }
            if (n) out += ", ";
            if (!isArray) out += describe(json(it.key())) + ": ";
            out += describe(*it, depth - 1);
        }
        return out + (isArray ? "]" : "}");
    }
    case json::value_t::discarded:
        return "a value nested too deeply";
    default:
        return j.dump();
    }
}

bool readFloats(const json& j, float* out, size_t minN, size_t maxN) {
    if (!j.is_array() || j.size() < minN || j.size() > maxN) return false;
    for (size_t i = 0; i < j.size(); ++i) {
        auto f = asFloat(j[i]);
        if (!f) return false;
        out[i] = *f;
    }
    return true;
}

bool readColor(const json& j, Color& c) {
    if (auto str = asString(j)) {
        const std::string& s = *str;
        if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return false;
        auto hex = [](char ch) -> int {
            if (ch >= '0' && ch <= '9') return ch - '0';
            if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
            if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
            return -1;
        };
        unsigned v[4] = {0, 0, 0, 255};
        for (size_t i = 0; i * 2 + 1 < s.size(); ++i) {
            const int hi = hex(s[1 + i * 2]), lo = hex(s[2 + i * 2]);
            if (hi < 0 || lo < 0) return false;
            v[i] = static_cast<unsigned>(hi * 16 + lo);
        }
        c = {v[0] / 255.f, v[1] / 255.f, v[2] / 255.f, v[3] / 255.f};
        return true;
    }
    float f[4] = {0, 0, 0, 1};
    if (!readFloats(j, f, 3, 4)) return false;
    c = {f[0], f[1], f[2], f[3]};
    return true;
}

// The template files being read, outermost first: a template that is asked for while it is
// still being read places itself, directly or through others.
std::vector<std::string>& templatesLoading() {
    static std::vector<std::string> paths;
    return paths;
}

} // namespace

struct scenefile::TemplateLoading {
    explicit TemplateLoading(const std::string& path) { templatesLoading().push_back(path); }
    ~TemplateLoading() { templatesLoading().pop_back(); }
    TemplateLoading(const TemplateLoading&) = delete;
    TemplateLoading& operator=(const TemplateLoading&) = delete;
};

namespace {

/// The template at `path` for an object or a field; a missing one, a cycle of templates and a
/// chain of too many are error lines, and give null.
GameObject* loadTemplateChecked(const std::string& path, LoadContext& ctx, const std::string& object,
                                const std::string& component, const std::string& field) {
    const auto& loading = templatesLoading();
    if (auto it = std::find(loading.begin(), loading.end(), path); it != loading.end()) {
        std::string chain;
        for (; it != loading.end(); ++it)
            chain += *it + " -> ";
        ctx.error(object, component, field, "templates place each other: " + chain + path);
        return nullptr;
    }
    if (loading.size() >= static_cast<size_t>(scenefile::kMaxTemplateChain)) {
        ctx.error(object, component, field,
                  "template \"" + path + "\" would make a chain of more than " +
                      std::to_string(scenefile::kMaxTemplateChain) + " templates inside each other");
        return nullptr;
    }
    GameObject* t = Engine::instance().loadTemplate(path);
    if (!t) ctx.error(object, component, field, "template \"" + path + "\" not found or not loadable");
    return t;
}

class JsonFieldReader final : public Reflector {
  public:
    JsonFieldReader(const json& j, LoadContext& ctx, std::string object, std::string component)
        : j_(j), ctx_(ctx), object_(std::move(object)), component_(std::move(component)) {}

    std::set<std::string> used;

    void field(const char* n, int& v) override {
        with(n, [&](const json& x) {
            auto i = asInt(x);
            if (!i) return bad(n, "expected an integer, got " + describe(x));
            v = *i;
        });
    }
    void field(const char* n, float& v) override {
        with(n, [&](const json& x) {
            auto f = asFloat(x);
            if (!f) return bad(n, "expected a number, got " + describe(x));
            v = *f;
        });
    }
    void field(const char* n, bool& v) override {
        with(n, [&](const json& x) {
            auto b = asBool(x);
            if (!b) return bad(n, "expected true or false, got " + describe(x));
            v = *b;
        });
    }
    void field(const char* n, std::string& v) override {
        with(n, [&](const json& x) {
            auto str = asString(x);
            if (!str) return bad(n, "expected a string, got " + describe(x));
            v = std::move(*str);
        });
    }
    void field(const char* n, Vec2& v) override {
        with(n, [&](const json& x) {
            float f[2] = {0, 0};
            if (!readFloats(x, f, 2, 2)) return bad(n, "expected [x, y], got " + describe(x));
            v = {f[0], f[1]};
        });
    }
    void field(const char* n, Vec3& v) override {
        with(n, [&](const json& x) {
            float f[3] = {0, 0, 0};
            if (!readFloats(x, f, 2, 3)) return bad(n, "expected [x, y, z], got " + describe(x));
            v = {f[0], f[1], f[2]};
        });
    }
    void field(const char* n, Color& v) override {
        with(n, [&](const json& x) {
            if (!readColor(x, v)) bad(n, "expected [r, g, b, a] or \"#RRGGBB\", got " + describe(x));
        });
    }
    void field(const char* n, GameObject*& v) override {
        with(n, [&](const json& x) { objectRef(n, x, [&v](GameObject* o) { v = o; }); });
    }
    void field(const char* n, SpriteRef& v) override {
        with(n, [&](const json& x) { spriteRef(n, x, v); });
    }
    void field(const char* n, ClipRef& v) override {
        with(n, [&](const json& x) { clipRef(n, x, v); });
    }
    void field(const char* n, std::vector<int>& v) override {
        list(n, v, [&](const json& x, int& out) {
            auto i = asInt(x);
            return i ? (out = *i, true) : false;
        });
    }
    void field(const char* n, std::vector<float>& v) override {
        list(n, v, [&](const json& x, float& out) {
            auto f = asFloat(x);
            return f ? (out = *f, true) : false;
        });
    }
    void field(const char* n, std::vector<std::string>& v) override {
        list(n, v, [&](const json& x, std::string& out) {
            auto str = asString(x);
            return str ? (out = std::move(*str), true) : false;
        });
    }
    void field(const char* n, std::vector<SpriteRef>& v) override {
        with(n, [&](const json& x) {
            if (!x.is_array()) return bad(n, "expected an array of picture paths");
            v.assign(x.size(), SpriteRef{});
            for (size_t i = 0; i < x.size(); ++i)
                spriteRef(n, x[i], v[i]);
        });
    }
    void field(const char* n, std::vector<ClipRef>& v) override {
        with(n, [&](const json& x) {
            if (!x.is_array()) return bad(n, "expected an array of sound paths");
            v.assign(x.size(), ClipRef{});
            for (size_t i = 0; i < x.size(); ++i)
                clipRef(n, x[i], v[i]);
        });
    }
    void field(const char* n, std::vector<GameObject*>& v) override {
        with(n, [&](const json& x) {
            if (!x.is_array()) return bad(n, "expected an array of object references");
            v.assign(x.size(), nullptr);
            for (size_t i = 0; i < x.size(); ++i)
                objectRef(n, x[i], [&v, i](GameObject* o) { v[i] = o; });
        });
    }
    void enumField(const char* n, int& v, EnumNames names) override {
        with(n, [&](const json& x) {
            auto str = asString(x);
            if (!str) return bad(n, "expected a name, got " + describe(x));
            const std::string& s = *str;
            for (auto& [name, value] : names)
                if (s == name) {
                    v = value;
                    return;
                }
            std::string all;
            for (auto& [name, value] : names)
                all += (all.empty() ? "" : ", ") + std::string(name);
            bad(n, "unknown value \"" + s + "\" (one of: " + all + ")");
        });
    }
    void component(const char* n, const ComponentSlot& slot) override {
        with(n, [&](const json& x) {
            if (x.is_null()) return slot.set(nullptr);
            componentRef(n, x, slot.pick, slot.typeName, [set = slot.set](Component* c) { set(c); });
        });
    }
    void components(const char* n, const ComponentListSlot& slot) override {
        with(n, [&](const json& x) {
            if (!x.is_array()) return bad(n, "expected an array of object references");
            auto shared = std::make_shared<std::vector<Component*>>(x.size(), nullptr);
            slot.set(*shared);
            for (size_t i = 0; i < x.size(); ++i)
                componentRef(n, x[i], slot.pick, slot.typeName, [shared, i, set = slot.set](Component* c) {
                    (*shared)[i] = c;
                    set(*shared);
                });
        });
    }

  private:
    template <class F> void with(const char* n, F f) {
        auto it = j_.find(n);
        if (it == j_.end()) return;
        used.insert(n);
        f(*it);
    }
    void bad(const char* n, const std::string& problem) { ctx_.error(object_, component_, n, problem); }

    template <class T, class F> void list(const char* n, std::vector<T>& v, F conv) {
        with(n, [&](const json& x) {
            if (!x.is_array()) return bad(n, "expected an array, got " + describe(x));
            std::vector<T> out(x.size());
            for (size_t i = 0; i < x.size(); ++i)
                if (!conv(x[i], out[i]))
                    return bad(n, "element " + std::to_string(i) + " has the wrong type: " + describe(x[i]));
            v = std::move(out);
        });
    }
    void spriteRef(const char* n, const json& x, SpriteRef& v) {
        if (x.is_null()) return void(v = SpriteRef{});
        auto str = asString(x);
        if (!str) return bad(n, "expected a picture path, got " + describe(x));
        const std::string& path = *str;
        v = SpriteRef::load(path);
        if (!v.sprite && spriteLoaderInstalled()) bad(n, "picture \"" + path + "\" not found");
    }
    void clipRef(const char* n, const json& x, ClipRef& v) {
        if (x.is_null()) return void(v = ClipRef{});
        auto str = asString(x);
        if (!str) return bad(n, "expected a sound path, got " + describe(x));
        const std::string& path = *str;
        v = ClipRef::load(path);
        if (!v.clip && clipLoaderInstalled() && !parts::coming(path))
            bad(n, "sound \"" + path + "\" not found");
    }
    static bool spriteLoaderInstalled() { return static_cast<bool>(spriteLoader()); }
    static bool clipLoaderInstalled() { return static_cast<bool>(clipLoader()); }

    void objectRef(const char* n, const json& x, std::function<void(GameObject*)> set) {
        if (x.is_null()) return set(nullptr);
        const json* tj = member(x, "template");
        if (auto path = tj ? asString(*tj) : std::nullopt) {
            GameObject* t = loadTemplateChecked(*path, ctx_, object_, component_, n);
            if (t) set(t);
            return;
        }
        const json* rj = member(x, "ref");
        auto ref = rj ? asString(*rj) : std::nullopt;
        if (!ref) return bad(n, "expected {\"ref\": id} or {\"template\": path}, got " + describe(x));
        std::string id = std::move(*ref);
        std::string field = n;
        ctx_.deferred.push_back([this_ctx = &ctx_, obj = object_, comp = component_, field, id, set] {
            if (this_ctx->ambiguous.count(id))
                return this_ctx->error(obj, comp, field,
                                       "reference \"" + id + "\" is ambiguous (several objects have it)");
            auto it = this_ctx->ids.find(id);
            if (it == this_ctx->ids.end())
                return this_ctx->error(obj, comp, field,
                                       "dangling reference \"" + id + "\" (no such object in the file)");
            set(it->second);
        });
    }
    void componentRef(const char* n, const json& x, std::function<Component*(const GameObject&)> pick,
                      const char* typeName, std::function<void(Component*)> set) {
        const json* rj = member(x, "ref");
        auto ref = rj ? asString(*rj) : std::nullopt;
        if (!ref) return bad(n, "expected {\"ref\": id}, got " + describe(x));
        std::string id = std::move(*ref);
        std::string field = n, type = typeName ? typeName : "component";
        ctx_.deferred.push_back(
            [this_ctx = &ctx_, obj = object_, comp = component_, field, id, pick, type, set] {
                if (this_ctx->ambiguous.count(id))
                    return this_ctx->error(obj, comp, field,
                                           "reference \"" + id + "\" is ambiguous (several objects have it)");
                auto it = this_ctx->ids.find(id);
                if (it == this_ctx->ids.end())
                    return this_ctx->error(obj, comp, field,
                                           "dangling reference \"" + id + "\" (no such object in the file)");
                Component* c = pick(*it->second);
                if (!c) return this_ctx->error(obj, comp, field, "object \"" + id + "\" has no " + type);
                set(c);
            });
    }

    const json& j_;
    LoadContext& ctx_;
    std::string object_, component_;
};

void applyTransform(const json& j, GameObject& o, LoadContext& ctx) {
    Transform& t = o.transform();
    if (const json* p = member(j, "position")) {
        float f[3] = {0, 0, 0};
        if (readFloats(*p, f, 2, 3))
            t.setLocalPosition({f[0], f[1], f[2]});
        else
            ctx.error(o.name(), "", "position", "expected [x, y, z], got " + describe(*p));
    }
    if (const json* r = member(j, "rotation")) {
        if (auto deg = asFloat(*r))
            t.setLocalRotation(*deg);
        else
            ctx.error(o.name(), "", "rotation", "expected degrees, got " + describe(*r));
    }
    if (const json* sc = member(j, "scale")) {
        float f[3] = {1, 1, 1};
        if (auto uniform = asFloat(*sc))
            f[0] = f[1] = f[2] = *uniform;
        else if (!readFloats(*sc, f, 2, 3)) {
            ctx.error(o.name(), "", "scale", "expected [sx, sy, sz], got " + describe(*sc));
            return;
        }
        t.setLocalScale({f[0], f[1], f[2]});
    }
}

const std::set<std::string> kObjectKeys = {"name",     "id",    "tag",        "active",   "position",
                                           "rotation", "scale", "components", "children", "template"};

/// Objects of a tree, the root included.
int treeSize(const GameObject& o) {
    int n = 1;
    for (const Transform* c : o.transform().children())
        n += treeSize(c->gameObject());
    return n;
}

/// Counts `n` more objects against the file's budget; false (one error line per file) when they
/// do not fit, and then they are not made.
bool admit(int n, const std::string& name, const std::string& field, const std::string& what,
           LoadContext& ctx) {
    if (ctx.objects + n <= scenefile::kMaxObjects) {
        ctx.objects += n;
        return true;
    }
    if (!ctx.overBudgetSaid)
        ctx.error(name, "", field,
                  what + " would take the file beyond " + std::to_string(scenefile::kMaxObjects) +
                      " objects; it and the others that do not fit are left out");
    ctx.overBudgetSaid = true;
    return false;
}

/// Levels of an object tree (1 for a leaf).
int treeHeight(const GameObject& o) {
    int below = 0;
    for (const Transform* c : o.transform().children())
        below = std::max(below, treeHeight(c->gameObject()));
    return below + 1;
}

GameObject* buildObject(const json& j, Transform* parent, int depth, LoadContext& ctx);

void buildChildren(const json& j, GameObject& o, int depth, LoadContext& ctx) {
    const json* children = member(j, "children");
    if (!children) return;
    if (!children->is_array()) return ctx.error(o.name(), "", "children", "expected an array of objects");
    if (children->empty()) return;
    if (depth + 1 >= scenefile::kMaxObjectDepth)
        return ctx.error(o.name(), "", "children",
                         "objects nest deeper than " + std::to_string(scenefile::kMaxObjectDepth) +
                             " levels; the deeper ones are left out");
    for (const json& c : *children)
        buildObject(c, &o.transform(), depth + 1, ctx);
}

void readComponents(const json& list, GameObject& o, const std::string& name, LoadContext& ctx) {
    if (!list.is_array()) return ctx.error(name, "", "components", "expected an array");
    for (const json& cj : list) {
        const json* tj = member(cj, "type");
        auto type = tj ? asString(*tj) : std::nullopt;
        if (!type) {
            ctx.error(name, "", "", "a component needs a \"type\" string, got " + describe(cj));
            continue;
        }
        auto comp = ComponentRegistry::create(*type);
        if (!comp) {
            ctx.error(name, *type, "", "unknown component type");
            continue;
        }
        Component* c = o.attach(std::move(comp));
        JsonFieldReader reader(cj, ctx, name, *type);
        c->reflect(reader);
        if (const json* e = member(cj, "enabled")) {
            if (auto on = asBool(*e))
                c->setEnabled(*on);
            else
                ctx.error(name, *type, "enabled", "expected true or false, got " + describe(*e));
            reader.used.insert("enabled");
        }
        for (auto& [key, value] : cj.items())
            if (key != "type" && !reader.used.count(key)) ctx.error(name, *type, key, "unknown field");
    }
}

/// `depth` counts the ancestors of the object in its tree (0 for a root).
GameObject* buildObject(const json& j, Transform* parent, int depth, LoadContext& ctx) {
    if (!j.is_object()) {
        ctx.error("", "", "", "an object entry must be a JSON object, got " + describe(j));
        return nullptr;
    }
    std::string name = "GameObject";
    const json* nameJ = member(j, "name");
    if (nameJ) {
        if (auto n = asString(*nameJ))
            name = *n;
        else
            ctx.error("", "", "name", "expected a string, got " + describe(*nameJ));
    }
    for (auto& [key, value] : j.items())
        if (!kObjectKeys.count(key)) ctx.error(name, "", key, "unknown object key");

    GameObject* o = nullptr;
    if (const json* tj = member(j, "template")) {
        auto path = asString(*tj);
        if (!path) {
            ctx.error(name, "", "template", "expected a template path, got " + describe(*tj));
            return nullptr;
        }
        GameObject* t = loadTemplateChecked(*path, ctx, name, "", "template");
        if (!t) return nullptr;
        if (depth + treeHeight(*t) > scenefile::kMaxObjectDepth) {
            ctx.error(name, "", "template",
                      "a copy of \"" + *path + "\" here would nest objects deeper than " +
                          std::to_string(scenefile::kMaxObjectDepth) + " levels");
            return nullptr;
        }
        if (!admit(treeSize(*t), name, "template", "a copy of \"" + *path + "\" here", ctx)) return nullptr;
        o = scenefile::cloneTree(*t, ctx.asTemplate);
        if (!nameJ) name = t->name();
        o->setName(name);
    } else {
        if (!admit(1, name, "", "this object", ctx)) return nullptr;
        o = Engine::instance().adopt(std::make_unique<GameObject>(name), ctx.asTemplate);
    }
    if (parent) o->transform().setParent(parent, false);
    ctx.created.push_back(o);
    std::string id = name;
    if (const json* ij = member(j, "id")) {
        if (auto s = asString(*ij))
            id = *s;
        else
            ctx.error(name, "", "id", "expected a string, got " + describe(*ij));
    }
    ctx.registerId(id, o);
    if (const json* tg = member(j, "tag")) {
        if (auto s = asString(*tg))
            o->setTag(*s);
        else
            ctx.error(name, "", "tag", "expected a string, got " + describe(*tg));
    }
    if (const json* a = member(j, "active")) {
        if (auto on = asBool(*a)) {
            if (!*on) o->setActive(false);
        } else {
            ctx.error(name, "", "active", "expected true or false, got " + describe(*a));
        }
    }
    applyTransform(j, *o, ctx);
    if (const json* comps = member(j, "components")) readComponents(*comps, *o, name, ctx);
    buildChildren(j, *o, depth, ctx);
    return o;
}

// The deepest nesting of arrays and objects in a JSON text (brackets inside strings do not count).
int nestingDepth(std::string_view text) {
    int depth = 0, deepest = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            deepest = std::max(deepest, ++depth);
        } else if (c == '}' || c == ']') {
            --depth;
        }
    }
    return deepest;
}

bool parseDocument(const std::string& text, const std::string& label, json& doc) {
    // The parser builds its tree without recursion, but much of what handles a tree afterwards
    // recurses; values nested deeper than any real file are left out while parsing (the reader
    // then reports the field or object that lost them). The parser's callback costs a scan of
    // the enclosing array at the end of every object (quadratic in a long list), so only a text
    // that nests that deep is parsed with it.
    json::parser_callback_t bound = [](int depth, json::parse_event_t event, json&) {
        return !((event == json::parse_event_t::object_start || event == json::parse_event_t::array_start) &&
                 depth >= scenefile::kMaxJsonDepth);
    };
    const std::string_view body = resources::withoutBom(text);
    try {
        if (nestingDepth(body) > scenefile::kMaxJsonDepth)
            doc = json::parse(body, bound, true);
        else
            doc = json::parse(body);
    } catch (const json::exception& e) { // parse errors, and numbers out of range
        log::error(label + ": not valid JSON: " + e.what());
        return false;
    }
    if (!doc.is_object()) {
        log::error(label + ": the document must be a JSON object");
        return false;
    }
    const json* version = member(doc, "version");
    if (!version || asInt(*version) != 1) {
        log::error(label + ": missing or unsupported \"version\" (expected 1)");
        return false;
    }
    return true;
}

} // namespace

namespace scenefile {

bool loadSceneText(const std::string& text, const std::string& label, std::vector<GameObject*>& created) {
    json doc;
    if (!parseDocument(text, label, doc)) return false;
    const json* objects = member(doc, "objects");
    if (!objects || !objects->is_array()) {
        log::error(label + ": a scene needs an \"objects\" array");
        return false;
    }
    LoadContext ctx;
    ctx.label = label;
    for (const json& o : *objects)
        buildObject(o, nullptr, 0, ctx);
    ctx.resolveReferences();
    created = ctx.created;
    return true;
}

bool loadSceneFile(const std::string& name, std::vector<GameObject*>& created) {
    const std::string path = "scenes/" + name;
    auto text = resources::loadText(path, ResourceKind::Scene);
    if (!text) {
        log::error("Scene \"" + name + "\" not found (" + path + ".json)");
        return false;
    }
    return loadSceneText(*text, path + ".json", created);
}

GameObject* loadTemplateText(const std::string& text, const std::string& label) {
    json doc;
    if (!parseDocument(text, label, doc)) return nullptr;
    const json* object = member(doc, "object");
    if (!object || !object->is_object()) {
        log::error(label + ": a template needs an \"object\"");
        return nullptr;
    }
    LoadContext ctx;
    ctx.label = label;
    ctx.asTemplate = true;
    GameObject* root = buildObject(*object, nullptr, 0, ctx);
    ctx.resolveReferences();
    return root;
}

GameObject* loadTemplateFile(const std::string& path) {
    // A missing file is reported by the caller, which knows where it was asked for.
    auto text = resources::loadText(path, ResourceKind::Scene);
    if (!text) return nullptr;
    TemplateLoading loading(path);
    return loadTemplateText(*text, path + ".json");
}

} // namespace scenefile

// ---------------------------------------------------------------- copies

namespace {

struct CloneMaps {
    std::unordered_map<const GameObject*, GameObject*> objects;
    std::unordered_map<const Component*, Component*> components;
    GameObject* mapObject(GameObject* o) const {
        auto it = objects.find(o);
        return it == objects.end() ? o : it->second;
    }
    Component* mapComponent(Component* c) const {
        auto it = components.find(c);
        return it == components.end() ? c : it->second;
    }
};

// Reads every field into a list of values, in declaration order.
class Collector final : public Reflector {
  public:
    std::vector<std::any> values;
    void field(const char*, int& v) override { values.emplace_back(v); }
    void field(const char*, float& v) override { values.emplace_back(v); }
    void field(const char*, bool& v) override { values.emplace_back(v); }
    void field(const char*, std::string& v) override { values.emplace_back(v); }
    void field(const char*, Vec2& v) override { values.emplace_back(v); }
    void field(const char*, Vec3& v) override { values.emplace_back(v); }
    void field(const char*, Color& v) override { values.emplace_back(v); }
    void field(const char*, GameObject*& v) override { values.emplace_back(v); }
    void field(const char*, SpriteRef& v) override { values.emplace_back(v); }
    void field(const char*, ClipRef& v) override { values.emplace_back(v); }
    void field(const char*, std::vector<int>& v) override { values.emplace_back(v); }
    void field(const char*, std::vector<float>& v) override { values.emplace_back(v); }
    void field(const char*, std::vector<std::string>& v) override { values.emplace_back(v); }
    void field(const char*, std::vector<GameObject*>& v) override { values.emplace_back(v); }
    void field(const char*, std::vector<SpriteRef>& v) override { values.emplace_back(v); }
    void field(const char*, std::vector<ClipRef>& v) override { values.emplace_back(v); }
    void enumField(const char*, int& v, EnumNames) override { values.emplace_back(v); }
    void component(const char*, const ComponentSlot& s) override { values.emplace_back(s.get()); }
    void components(const char*, const ComponentListSlot& s) override { values.emplace_back(s.get()); }
};

// Writes the collected values into a component of the same type, remapping references.
class Applier final : public Reflector {
  public:
    Applier(const std::vector<std::any>& v, const CloneMaps& m) : values_(v), maps_(m) {}
    void field(const char*, int& v) override { v = next<int>(); }
    void field(const char*, float& v) override { v = next<float>(); }
    void field(const char*, bool& v) override { v = next<bool>(); }
    void field(const char*, std::string& v) override { v = next<std::string>(); }
    void field(const char*, Vec2& v) override { v = next<Vec2>(); }
    void field(const char*, Vec3& v) override { v = next<Vec3>(); }
    void field(const char*, Color& v) override { v = next<Color>(); }
    void field(const char*, GameObject*& v) override { v = maps_.mapObject(next<GameObject*>()); }
    void field(const char*, SpriteRef& v) override { v = next<SpriteRef>(); }
    void field(const char*, ClipRef& v) override { v = next<ClipRef>(); }
    void field(const char*, std::vector<int>& v) override { v = next<std::vector<int>>(); }
    void field(const char*, std::vector<float>& v) override { v = next<std::vector<float>>(); }
    void field(const char*, std::vector<std::string>& v) override { v = next<std::vector<std::string>>(); }
    void field(const char*, std::vector<GameObject*>& v) override {
        v = next<std::vector<GameObject*>>();
        for (auto& o : v)
            o = maps_.mapObject(o);
    }
    void field(const char*, std::vector<SpriteRef>& v) override { v = next<std::vector<SpriteRef>>(); }
    void field(const char*, std::vector<ClipRef>& v) override { v = next<std::vector<ClipRef>>(); }
    void enumField(const char*, int& v, EnumNames) override { v = next<int>(); }
    void component(const char*, const ComponentSlot& s) override {
        s.set(maps_.mapComponent(next<Component*>()));
    }
    void components(const char*, const ComponentListSlot& s) override {
        auto v = next<std::vector<Component*>>();
        for (auto& c : v)
            c = maps_.mapComponent(c);
        s.set(v);
    }

  private:
    template <class T> T next() { return std::any_cast<T>(values_.at(i_++)); }
    const std::vector<std::any>& values_;
    const CloneMaps& maps_;
    size_t i_ = 0;
};

GameObject* copyStructure(const GameObject& src, Transform* parent, bool asTemplate, CloneMaps& maps,
                          std::vector<std::pair<Component*, Component*>>& pairs) {
    GameObject* o = Engine::instance().adopt(std::make_unique<GameObject>(src.name()), asTemplate);
    o->setTag(src.tag());
    if (!src.activeSelf()) o->setActive(false);
    o->transform().setLocalPosition(src.transform().localPosition());
    o->transform().setLocalRotation(src.transform().localRotation());
    o->transform().setLocalScale(src.transform().localScale());
    if (parent) o->transform().setParent(parent, false);
    maps.objects[&src] = o;
    for (const auto& c : src.components()) {
        std::string type = c->typeName();
        auto copy = type.empty() ? nullptr : ComponentRegistry::create(type);
        if (!copy) {
            log::error("Cannot copy a component of \"" + src.name() + "\": its type \"" + type +
                       "\" is not registered");
            continue;
        }
        copy->setEnabled(c->enabled());
        Component* dst = o->attach(std::move(copy));
        maps.components[c.get()] = dst;
        pairs.emplace_back(c.get(), dst);
    }
    for (Transform* child : src.transform().children())
        if (!child->gameObject().isDestroyed())
            copyStructure(child->gameObject(), &o->transform(), asTemplate, maps, pairs);
    return o;
}

} // namespace

GameObject* scenefile::cloneTree(const GameObject& original, bool asTemplate) {
    CloneMaps maps;
    std::vector<std::pair<Component*, Component*>> pairs;
    GameObject* root = copyStructure(original, nullptr, asTemplate, maps, pairs);
    for (auto& [src, dst] : pairs) {
        Collector col;
        src->reflect(col);
        Applier app(col.values, maps);
        dst->reflect(app);
    }
    return root;
}

} // namespace eng
