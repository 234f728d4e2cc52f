// The scene reader's field reads: a JSON value into a component's reflected field, with the
// engine's picture and sound loaders that resource paths go through.
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Parts.h"
#include "platform/core/Reflect.h"
#include "platform/core/SceneFile.h"
#include "platform/core/SceneRead.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>

namespace eng {
using namespace scenefile::detail;

// ---------------------------------------------------------------- resource refs

SpriteRef SpriteRef::load(const std::string& path) {
    // The path stays in the result even when nothing was loaded, so a null sprite beside a
    // non-empty path tells the caller that the picture could not be had.
    SpriteRef r{path, nullptr};
    const auto& loader = Engine::instance().spriteLoader();
    if (!path.empty() && loader) r.sprite = loader(path);
    return r;
}
ClipRef ClipRef::load(const std::string& path) {
    ClipRef r{path, nullptr};
    // A sound of a part still on its way keeps its path only: its holder asks again on arrival.
    const auto& loader = Engine::instance().clipLoader();
    // The loader is asked only when the path is non-empty, a loader is installed and the path's
    // part is not still coming; otherwise clip stays null and the path remains for a later
    // attempt.
    if (!path.empty() && loader && !parts::coming(path)) r.clip = loader(path);
    return r;
}

namespace scenefile::detail {

// Looks a key up without throwing: null means that j is not an object or lacks the key, while a
// key holding JSON null gives a non-null pointer. The pointer leads into j and is good only while
// j lives unchanged.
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
    // An unsigned value also counts as an integer for is_number_integer, so it has to be caught
    // first. Read as int64_t, 18446744073709551615 would become -1 and pass the range check below.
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
    // Floating-point numbers end here as well, so 3.0 is refused for an integer field rather than
    // rounded.
    return std::nullopt;
}
std::optional<float> asFloat(const json& j) {
    if (!j.is_number()) return std::nullopt;
    const double d = j.get<double>();
    // The range is checked while the value is still a double, because converting one beyond
    // float's range is undefined. 1e39 is a finite double but exceeds FLT_MAX (about 3.4e38), so
    // it gives nullopt.
    if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(FLT_MAX)) return std::nullopt;
    return static_cast<float>(d);
}

/// A short, bounded text of a value for an error line: deep or long values are cut, so that a
/// hostile value costs neither deep recursion nor a huge line.
std::string describe(const json& j, int depth) {
    switch (j.type()) {
    case json::value_t::string: {
        const std::string& s = j.get_ref<const std::string&>();
        if (s.size() <= 40) return j.dump();
        // The cut is by bytes and can split a multi-byte UTF-8 character. The replace handler puts
        // a substitute character there, where the default one would make dump throw.
        return json(s.substr(0, 40)).dump(-1, ' ', false, json::error_handler_t::replace) + "...";
    }
    case json::value_t::array:
    case json::value_t::object: {
        const bool isArray = j.is_array();
        if (j.empty()) return isArray ? "[]" : "{}";
        // This check ends the recursion: depth falls by one per level, and a non-empty container
        // reached at 0 is shown only by its brackets.
        if (depth <= 0) return isArray ? "[...]" : "{...}";
        std::string out = isArray ? "[" : "{";
        size_t n = 0;
        for (auto it = j.begin(); it != j.end(); ++it, ++n) {
            // At most four elements are written out: [1,2,3,4,5] becomes "[1, 2, 3, 4, ...]".
            if (n == 4) {
                out += ", ...";
                break;
            }
            if (n) out += ", ";
            // The key goes through describe as a string value, which quotes and escapes it and
            // cuts it at 40 bytes like any other text.
            if (!isArray) out += describe(json(it.key())) + ": ";
            out += describe(*it, depth - 1);
        }
        return out + (isArray ? "]" : "}");
    }
    // The depth callback in parseDocument refuses containers nested too deeply; where one remains
    // in the tree as a discarded value, the error line gets words for it here.
    case json::value_t::discarded:
        return "a value nested too deeply";
    default:
        return j.dump();
    }
}

// Fills out from an array of minN to maxN numbers; out needs room for maxN. Entries past the
// array's end keep what the caller put there, which is how defaults work: applyTransform presets a
// scale to 1, so [2, 3] yields 2, 3, 1. A wrong element stops the read with earlier ones already
// written, so callers pass a local array and copy it only on success.
bool readFloats(const json& j, float* out, size_t minN, size_t maxN) {
    if (!j.is_array() || j.size() < minN || j.size() > maxN) return false;
    for (size_t i = 0; i < j.size(); ++i) {
        auto f = asFloat(j[i]);
        if (!f) return false;
        out[i] = *f;
    }
    return true;
}

} // namespace scenefile::detail

namespace {

// Takes "#RRGGBB", "#RRGGBBAA" or an array of three or four numbers. c is assigned only once the
// whole value has been read, so a false return leaves the old colour in place.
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
        // Alpha starts at 255 and is overwritten only by the nine-character form.
        unsigned v[4] = {0, 0, 0, 255};
        // Each pass takes two digits after the '#'. For "#FF8000" the passes i = 0, 1, 2 give 255,
        // 128 and 0, and i = 3 stops because 7 < 7 is false; the colour is 1, 0.502, 0 with alpha
        // 1.
        for (size_t i = 0; i * 2 + 1 < s.size(); ++i) {
            const int hi = hex(s[1 + i * 2]), lo = hex(s[2 + i * 2]);
            if (hi < 0 || lo < 0) return false;
            v[i] = static_cast<unsigned>(hi * 16 + lo);
        }
        c = {v[0] / 255.f, v[1] / 255.f, v[2] / 255.f, v[3] / 255.f};
        return true;
    }
    // Array components are taken as they are, neither divided by 255 nor clamped; a missing fourth
    // one leaves alpha at 1.
    float f[4] = {0, 0, 0, 1};
    if (!readFloats(j, f, 3, 4)) return false;
    c = {f[0], f[1], f[2], f[3]};
    return true;
}

// Handed to a component's reflect(), which calls one overload per field; the field's C++ type
// thereby decides which JSON is accepted. A key absent from the JSON leaves the field's present
// value alone, and a wrong value is reported without stopping the other fields. References to
// objects and components are only queued here and are filled in when the context resolves them.
class JsonFieldReader final : public Reflector {
  public:
    JsonFieldReader(const json& j, LoadContext& ctx, std::string object, std::string component)
        : j_(j), ctx_(ctx), object_(std::move(object)), component_(std::move(component)) {}

    // Keys that were both asked for by the component and present in the JSON, whether or not their
    // value was good. readComponents reports the remaining keys as unknown.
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
            // Two numbers are enough: [4, 5] gives 4, 5, 0, with z from the preset array.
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
        // The setter holds a reference to the field itself and may run long after this call, so
        // the component must stay at its address until the references are resolved.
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
            // Sized before reading so that each entry keeps its position from the file. A bad
            // entry is reported and stays an empty ref while the others still load, unlike list(),
            // which takes all or nothing.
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
            // Every slot exists as null before any setter is queued. The setters hold the index,
            // not the element's address, so the vector must not become shorter until they have
            // run; an unresolved reference leaves its null.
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
            // Names must match exactly, case included, and the first match wins; the numeric value
            // of an enumerator is not accepted in the file.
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
            // Null is handled here because componentRef accepts nothing but a {"ref": id} object.
            if (x.is_null()) return slot.set(nullptr);
            componentRef(n, x, slot.pick, slot.typeName, [set = slot.set](Component* c) { set(c); });
        });
    }
    void components(const char* n, const ComponentListSlot& slot) override {
        with(n, [&](const json& x) {
            if (!x.is_array()) return bad(n, "expected an array of object references");
            // The slot takes only a whole list, and the entries resolve one at a time later. The
            // queued setters therefore share one vector, which lives as long as any of them does;
            // each fills its own entry and hands the full list over again. With two good
            // references, set sees two nulls, then one component, then both.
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
        // Marked before the value is converted, so a field with a bad value gets its own error
        // line and not a second one as an unknown field.
        used.insert(n);
        f(*it);
    }
    void bad(const char* n, const std::string& problem) { ctx_.error(object_, component_, n, problem); }

    // Converts into a separate vector and moves it over only when every element fits. For an int
    // list, [1, "a", 3] reports element 1 and leaves v as it was.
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
        // With no loader installed a null sprite is expected, and the ref simply carries its path;
        // the error is only for a loader that was there and found nothing.
        if (!v.sprite && spriteLoaderInstalled()) bad(n, "picture \"" + path + "\" not found");
    }
    void clipRef(const char* n, const json& x, ClipRef& v) {
        if (x.is_null()) return void(v = ClipRef{});
        auto str = asString(x);
        if (!str) return bad(n, "expected a sound path, got " + describe(x));
        const std::string& path = *str;
        v = ClipRef::load(path);
        // A sound whose part is still coming is not an error either, since ClipRef::load
        // deliberately left its clip null.
        if (!v.clip && clipLoaderInstalled() && !parts::coming(path))
            bad(n, "sound \"" + path + "\" not found");
    }
    static bool spriteLoaderInstalled() { return static_cast<bool>(Engine::instance().spriteLoader()); }
    static bool clipLoaderInstalled() { return static_cast<bool>(Engine::instance().clipLoader()); }

    // A template is loaded and set at once, while a "ref" waits, because the object it names may
    // come later in the file. If both keys hold strings, the template wins.
    void objectRef(const char* n, const json& x, std::function<void(GameObject*)> set) {
        if (x.is_null()) return set(nullptr);
        const json* tj = member(x, "template");
        if (auto path = tj ? asString(*tj) : std::nullopt) {
            GameObject* t = loadTemplateChecked(*path, ctx_, object_, component_, n);
            // On null loadTemplateChecked has already written the error line, so the field just
            // keeps its value.
            if (t) set(t);
            return;
        }
        const json* rj = member(x, "ref");
        auto ref = rj ? asString(*rj) : std::nullopt;
        if (!ref) return bad(n, "expected {\"ref\": id} or {\"template\": path}, got " + describe(x));
        std::string id = std::move(*ref);
        std::string field = n;
        // Everything but the context is captured by value: this reader is a local of
        // readComponents and is gone when the entry runs. The context is held by pointer and must
        // outlive the queue, which buildDocument ensures by resolving before its own context goes
        // out of scope.
        ctx_.deferred.push_back([this_ctx = &ctx_, obj = object_, comp = component_, field, id, set] {
            // An id shared by several objects sets nothing, rather than settling on one of them.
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
        // Waiting matters twice here: the named object may not exist yet, and even if it does, its
        // components may not be attached yet. pick runs only at resolution, and its null result
        // becomes the "has no" error.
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

} // namespace

namespace scenefile::detail {

// Builds the components of one object in file order. An entry without a usable type is reported
// and skipped, and the rest of the list still loads.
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
        // The object takes ownership before the fields are read; c stays as a plain pointer to the
        // attached component, whose fields the queued setters write to later.
        Component* c = o.attach(std::move(comp));
        JsonFieldReader reader(cj, ctx, name, *type);
        c->reflect(reader);
        if (const json* e = member(cj, "enabled")) {
            if (auto on = asBool(*e))
                c->setEnabled(*on);
            else
                ctx.error(name, *type, "enabled", "expected true or false, got " + describe(*e));
            // "enabled" is read here and not through the reader, so it is marked by hand to keep
            // the check below from calling it unknown.
            reader.used.insert("enabled");
        }
        // Has to follow reflect(), since only then does used hold the fields that the component
        // asked for.
        for (auto& [key, value] : cj.items())
            if (key != "type" && !reader.used.count(key)) ctx.error(name, *type, key, "unknown field");
    }
}

} // namespace scenefile::detail

} // namespace eng
