#include "platform/core/SceneFile.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/Resources.h"

#include <nlohmann/json.hpp>

#include <any>
#include <map>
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
    if (!path.empty() && clipLoader()) r.clip = clipLoader()(path);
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

bool readFloats(const json& j, float* out, size_t minN, size_t maxN) {
    if (!j.is_array() || j.size() < minN || j.size() > maxN) return false;
    for (size_t i = 0; i < j.size(); ++i) {
        if (!j[i].is_number()) return false;
        out[i] = j[i].get<float>();
    }
    return true;
}

bool readColor(const json& j, Color& c) {
    if (j.is_string()) {
        std::string s = j.get<std::string>();
        if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return false;
        unsigned v[4] = {0, 0, 0, 255};
        for (size_t i = 0; i * 2 + 1 < s.size(); ++i) {
            try {
                size_t used = 0;
                v[i] = static_cast<unsigned>(std::stoul(s.substr(1 + i * 2, 2), &used, 16));
                if (used != 2) return false;
            } catch (...) {
                return false;
            }
        }
        c = {v[0] / 255.f, v[1] / 255.f, v[2] / 255.f, v[3] / 255.f};
        return true;
    }
    float f[4] = {0, 0, 0, 1};
    if (!readFloats(j, f, 3, 4)) return false;
    c = {f[0], f[1], f[2], f[3]};
    return true;
}

class JsonFieldReader final : public Reflector {
  public:
    JsonFieldReader(const json& j, LoadContext& ctx, std::string object, std::string component)
        : j_(j), ctx_(ctx), object_(std::move(object)), component_(std::move(component)) {}

    std::set<std::string> used;

    void field(const char* n, int& v) override {
        with(n, [&](const json& x) {
            if (!x.is_number_integer()) return bad(n, "expected an integer, got " + x.dump());
            v = x.get<int>();
        });
    }
    void field(const char* n, float& v) override {
        with(n, [&](const json& x) {
            if (!x.is_number()) return bad(n, "expected a number, got " + x.dump());
            v = x.get<float>();
        });
    }
    void field(const char* n, bool& v) override {
        with(n, [&](const json& x) {
            if (!x.is_boolean()) return bad(n, "expected true or false, got " + x.dump());
            v = x.get<bool>();
        });
    }
    void field(const char* n, std::string& v) override {
        with(n, [&](const json& x) {
            if (!x.is_string()) return bad(n, "expected a string, got " + x.dump());
            v = x.get<std::string>();
        });
    }
    void field(const char* n, Vec2& v) override {
        with(n, [&](const json& x) {
            float f[2] = {0, 0};
            if (!readFloats(x, f, 2, 2)) return bad(n, "expected [x, y], got " + x.dump());
            v = {f[0], f[1]};
        });
    }
    void field(const char* n, Vec3& v) override {
        with(n, [&](const json& x) {
            float f[3] = {0, 0, 0};
            if (!readFloats(x, f, 2, 3)) return bad(n, "expected [x, y, z], got " + x.dump());
            v = {f[0], f[1], f[2]};
        });
    }
    void field(const char* n, Color& v) override {
        with(n, [&](const json& x) {
            if (!readColor(x, v)) bad(n, "expected [r, g, b, a] or \"#RRGGBB\", got " + x.dump());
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
            return x.is_number_integer() ? (out = x.get<int>(), true) : false;
        });
    }
    void field(const char* n, std::vector<float>& v) override {
        list(n, v,
             [&](const json& x, float& out) { return x.is_number() ? (out = x.get<float>(), true) : false; });
    }
    void field(const char* n, std::vector<std::string>& v) override {
        list(n, v, [&](const json& x, std::string& out) {
            return x.is_string() ? (out = x.get<std::string>(), true) : false;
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
            if (!x.is_string()) return bad(n, "expected a name, got " + x.dump());
            std::string s = x.get<std::string>();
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
            if (!x.is_array()) return bad(n, "expected an array, got " + x.dump());
            std::vector<T> out(x.size());
            for (size_t i = 0; i < x.size(); ++i)
                if (!conv(x[i], out[i]))
                    return bad(n, "element " + std::to_string(i) + " has the wrong type: " + x[i].dump());
            v = std::move(out);
        });
    }
    void spriteRef(const char* n, const json& x, SpriteRef& v) {
        if (x.is_null()) return void(v = SpriteRef{});
        if (!x.is_string()) return bad(n, "expected a picture path, got " + x.dump());
        std::string path = x.get<std::string>();
        v = SpriteRef::load(path);
        if (!v.sprite && spriteLoaderInstalled()) bad(n, "picture \"" + path + "\" not found");
    }
    void clipRef(const char* n, const json& x, ClipRef& v) {
        if (x.is_null()) return void(v = ClipRef{});
        if (!x.is_string()) return bad(n, "expected a sound path, got " + x.dump());
        std::string path = x.get<std::string>();
        v = ClipRef::load(path);
        if (!v.clip && clipLoaderInstalled()) bad(n, "sound \"" + path + "\" not found");
    }
    static bool spriteLoaderInstalled() { return static_cast<bool>(spriteLoader()); }
    static bool clipLoaderInstalled() { return static_cast<bool>(clipLoader()); }

    void objectRef(const char* n, const json& x, std::function<void(GameObject*)> set) {
        if (x.is_null()) return set(nullptr);
        if (x.is_object() && x.contains("template") && x["template"].is_string()) {
            std::string path = x["template"].get<std::string>();
            GameObject* t = Engine::instance().loadTemplate(path);
            if (!t) return bad(n, "template \"" + path + "\" not found or not loadable");
            return set(t);
        }
        if (!x.is_object() || !x.contains("ref") || !x["ref"].is_string())
            return bad(n, "expected {\"ref\": id} or {\"template\": path}, got " + x.dump());
        std::string id = x["ref"].get<std::string>();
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
        if (!x.is_object() || !x.contains("ref") || !x["ref"].is_string())
            return bad(n, "expected {\"ref\": id}, got " + x.dump());
        std::string id = x["ref"].get<std::string>();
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
    if (auto it = j.find("position"); it != j.end()) {
        float f[3] = {0, 0, 0};
        if (readFloats(*it, f, 2, 3))
            t.setLocalPosition({f[0], f[1], f[2]});
        else
            ctx.error(o.name(), "", "position", "expected [x, y, z], got " + it->dump());
    }
    if (auto it = j.find("rotation"); it != j.end()) {
        if (it->is_number())
            t.setLocalRotation(it->get<float>());
        else
            ctx.error(o.name(), "", "rotation", "expected degrees, got " + it->dump());
    }
    if (auto it = j.find("scale"); it != j.end()) {
        float f[3] = {1, 1, 1};
        if (it->is_number())
            f[0] = f[1] = f[2] = it->get<float>();
        else if (!readFloats(*it, f, 2, 3)) {
            ctx.error(o.name(), "", "scale", "expected [sx, sy, sz], got " + it->dump());
            return;
        }
        t.setLocalScale({f[0], f[1], f[2]});
    }
}

const std::set<std::string> kObjectKeys = {"name",     "id",    "tag",        "active",   "position",
                                           "rotation", "scale", "components", "children", "template"};

GameObject* buildObject(const json& j, Transform* parent, LoadContext& ctx);

void buildChildren(const json& j, GameObject& o, LoadContext& ctx) {
    if (auto it = j.find("children"); it != j.end()) {
        if (!it->is_array()) return ctx.error(o.name(), "", "children", "expected an array of objects");
        for (const json& c : *it)
            buildObject(c, &o.transform(), ctx);
    }
}

GameObject* buildObject(const json& j, Transform* parent, LoadContext& ctx) {
    if (!j.is_object()) {
        ctx.error("", "", "", "an object entry must be a JSON object, got " + j.dump());
        return nullptr;
    }
    std::string name = j.value("name", std::string("GameObject"));
    if (j.contains("name") && !j["name"].is_string()) ctx.error("", "", "name", "expected a string");
    for (auto& [key, value] : j.items())
        if (!kObjectKeys.count(key)) ctx.error(name, "", key, "unknown object key");

    GameObject* o = nullptr;
    if (auto it = j.find("template"); it != j.end()) {
        GameObject* t = it->is_string() ? Engine::instance().loadTemplate(it->get<std::string>()) : nullptr;
        if (!t) {
            ctx.error(name, "", "template", "template " + it->dump() + " not found or not loadable");
            return nullptr;
        }
        o = scenefile::cloneTree(*t, ctx.asTemplate);
        if (!j.contains("name")) name = t->name();
        o->setName(name);
    } else {
        o = Engine::instance().adopt(std::make_unique<GameObject>(name), ctx.asTemplate);
    }
    if (parent) o->transform().setParent(parent, false);
    ctx.created.push_back(o);
    std::string id = name;
    if (auto it = j.find("id"); it != j.end()) {
        if (it->is_string())
            id = it->get<std::string>();
        else
            ctx.error(name, "", "id", "expected a string");
    }
    ctx.registerId(id, o);
    if (auto it = j.find("tag"); it != j.end()) {
        if (it->is_string())
            o->setTag(it->get<std::string>());
        else
            ctx.error(name, "", "tag", "expected a string");
    }
    if (auto it = j.find("active"); it != j.end()) {
        if (it->is_boolean()) {
            if (!it->get<bool>()) o->setActive(false);
        } else {
            ctx.error(name, "", "active", "expected true or false");
        }
    }
    applyTransform(j, *o, ctx);

    if (auto it = j.find("components"); it != j.end()) {
        if (!it->is_array())
            ctx.error(name, "", "components", "expected an array");
        else
            for (const json& cj : *it) {
                if (!cj.is_object() || !cj.contains("type") || !cj["type"].is_string()) {
                    ctx.error(name, "", "", "a component needs a \"type\" string, got " + cj.dump());
                    continue;
                }
                std::string type = cj["type"].get<std::string>();
                auto comp = ComponentRegistry::create(type);
                if (!comp) {
                    ctx.error(name, type, "", "unknown component type");
                    continue;
                }
                Component* c = o->attach(std::move(comp));
                JsonFieldReader reader(cj, ctx, name, type);
                c->reflect(reader);
                if (auto e = cj.find("enabled"); e != cj.end()) {
                    if (e->is_boolean())
                        c->setEnabled(e->get<bool>());
                    else
                        ctx.error(name, type, "enabled", "expected true or false");
                    reader.used.insert("enabled");
                }
                for (auto& [key, value] : cj.items())
                    if (key != "type" && !reader.used.count(key)) ctx.error(name, type, key, "unknown field");
            }
    }
    buildChildren(j, *o, ctx);
    return o;
}

bool parseDocument(const std::string& text, const std::string& label, json& doc) {
    doc = json::parse(text, nullptr, false);
    if (doc.is_discarded()) {
        // Parse again with exceptions for the position of the fault.
        try {
            json again = json::parse(text);
            (void)again;
        } catch (const json::exception& e) { // parse errors, and numbers out of range
            log::error(label + ": not valid JSON: " + e.what());
            return false;
        }
        log::error(label + ": not valid JSON");
        return false;
    }
    if (!doc.is_object()) {
        log::error(label + ": the document must be a JSON object");
        return false;
    }
    if (!doc.contains("version") || !doc["version"].is_number_integer() || doc["version"].get<int>() != 1) {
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
    auto it = doc.find("objects");
    if (it == doc.end() || !it->is_array()) {
        log::error(label + ": a scene needs an \"objects\" array");
        return false;
    }
    LoadContext ctx;
    ctx.label = label;
    for (const json& o : *it)
        buildObject(o, nullptr, ctx);
    ctx.resolveReferences();
    created = ctx.created;
    return true;
}

bool loadSceneFile(const std::string& name, std::vector<GameObject*>& created) {
    const std::string path = "scenes/" + name;
    auto text = resources::loadBytes(path, ResourceKind::Scene);
    if (!text) {
        log::error("Scene \"" + name + "\" not found (" + path + ".json)");
        return false;
    }
    return loadSceneText(*text, path + ".json", created);
}

GameObject* loadTemplateText(const std::string& text, const std::string& label) {
    json doc;
    if (!parseDocument(text, label, doc)) return nullptr;
    auto it = doc.find("object");
    if (it == doc.end() || !it->is_object()) {
        log::error(label + ": a template needs an \"object\"");
        return nullptr;
    }
    LoadContext ctx;
    ctx.label = label;
    ctx.asTemplate = true;
    GameObject* root = buildObject(*it, nullptr, ctx);
    ctx.resolveReferences();
    return root;
}

GameObject* loadTemplateFile(const std::string& path) {
    // A missing file is reported by the caller, which knows where it was asked for.
    auto text = resources::loadBytes(path, ResourceKind::Scene);
    if (!text) return nullptr;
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
