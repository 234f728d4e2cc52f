// The template reader on arbitrary text, with every component class of the game registered, in a
// headless engine. A template that loads is then copied the way the game places it, and the copy
// must match it: the same tree of names, tags, active flags and local transforms, the same
// components with the same field values, and references into the template remapped onto the
// corresponding objects and components of the copy.
#include "game/Registration.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/SceneFile.h"
#include "platform/scene/Runtime.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {
// Stops the run with the broken rule named, so that a crash file explains itself.
void require(bool ok, const char* rule) {
    if (ok) return;
    std::fprintf(stderr, "broken: %s\n", rule);
    std::abort();
}

std::unique_ptr<eng::Runtime> g_runtime;
std::filesystem::path g_prefs;

// Positions of the objects and components of one tree, in depth-first order, so that a reference
// can be written as "where in the tree" rather than as an address.
struct TreeIndex {
    std::map<const eng::GameObject*, size_t> objects;
    std::map<const eng::Component*, std::pair<size_t, size_t>> components;

    explicit TreeIndex(const eng::GameObject& root) {
        root.visit(true, [&](const eng::GameObject& o) {
            size_t n = objects.size();
            objects[&o] = n;
            for (size_t i = 0; i < o.components().size(); ++i)
                components[o.components()[i].get()] = {n, i};
            return true;
        });
    }
    std::string object(const eng::GameObject* o) const {
        if (!o) return "null";
        auto it = objects.find(o);
        // A reference out of the tree (a template) must stay the same object in the copy.
        return it == objects.end() ? "out:" + std::to_string(o->id()) : "in:" + std::to_string(it->second);
    }
    std::string component(const eng::Component* c) const {
        if (!c) return "null";
        auto it = components.find(c);
        if (it == components.end()) return "out:" + std::to_string(reinterpret_cast<std::uintptr_t>(c));
        return "in:" + std::to_string(it->second.first) + "." + std::to_string(it->second.second);
    }
};

std::string bits(float f) {
    std::uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return std::to_string(u);
}

// Writes every reflected field of a component as text, references by tree position.
class Snapshot final : public eng::Reflector {
  public:
    explicit Snapshot(const TreeIndex& index) : index_(index) {}
    std::string out;

    void field(const char* n, int& v) override { put(n, std::to_string(v)); }
    void field(const char* n, float& v) override { put(n, bits(v)); }
    void field(const char* n, bool& v) override { put(n, v ? "true" : "false"); }
    void field(const char* n, std::string& v) override { put(n, v); }
    void field(const char* n, eng::Vec2& v) override { put(n, bits(v.x) + "," + bits(v.y)); }
    void field(const char* n, eng::Vec3& v) override {
        put(n, bits(v.x) + "," + bits(v.y) + "," + bits(v.z));
    }
    void field(const char* n, eng::Color& v) override {
        put(n, bits(v.r) + "," + bits(v.g) + "," + bits(v.b) + "," + bits(v.a));
    }
    void field(const char* n, eng::GameObject*& v) override { put(n, index_.object(v)); }
    void field(const char* n, eng::SpriteRef& v) override { put(n, sprite(v)); }
    void field(const char* n, eng::ClipRef& v) override { put(n, clip(v)); }
    void field(const char* n, std::vector<int>& v) override {
        list(n, v, [](int x) { return std::to_string(x); });
    }
    void field(const char* n, std::vector<float>& v) override { list(n, v, bits); }
    void field(const char* n, std::vector<std::string>& v) override {
        list(n, v, [](const std::string& s) { return s; });
    }
    void field(const char* n, std::vector<eng::GameObject*>& v) override {
        list(n, v, [this](eng::GameObject* o) { return index_.object(o); });
    }
    void field(const char* n, std::vector<eng::SpriteRef>& v) override { list(n, v, sprite); }
    void field(const char* n, std::vector<eng::ClipRef>& v) override { list(n, v, clip); }
    void enumField(const char* n, int& v, eng::EnumNames) override { put(n, std::to_string(v)); }
    void component(const char* n, const eng::ComponentSlot& s) override { put(n, index_.component(s.get())); }
    void components(const char* n, const eng::ComponentListSlot& s) override {
        list(n, s.get(), [this](eng::Component* c) { return index_.component(c); });
    }

  private:
    static std::string sprite(const eng::SpriteRef& r) {
        return r.path + "@" + std::to_string(reinterpret_cast<std::uintptr_t>(r.sprite.get()));
    }
    static std::string clip(const eng::ClipRef& r) {
        return r.path + "@" + std::to_string(reinterpret_cast<std::uintptr_t>(r.clip.get()));
    }
    void put(const char* n, const std::string& v) {
        out += n;
        out += '=';
        out += std::to_string(v.size()) + ':' + v + ';';
    }
    template <class V, class F> void list(const char* n, const V& v, F f) {
        std::string s = "[";
        for (const auto& x : v) {
            std::string e = f(x);
            s += std::to_string(e.size()) + ':' + e + ',';
        }
        put(n, s + "]");
    }
    const TreeIndex& index_;
};

// The whole tree as text: structure, transforms and component fields.
std::string describe(const eng::GameObject& root) {
    TreeIndex index(root);
    std::string out;
    root.visit(true, [&](const eng::GameObject& o) {
        const eng::Transform& t = o.transform();
        out += "{" + o.name() + "|" + o.tag() + "|" + (o.activeSelf() ? "1" : "0") + "|";
        out += index.object(t.parent() ? &t.parent()->gameObject() : nullptr) + "|";
        out += bits(t.localPosition().x) + "," + bits(t.localPosition().y) + "," + bits(t.localPosition().z) +
               "|";
        out += bits(t.localRotation()) + "|";
        out += bits(t.localScale().x) + "," + bits(t.localScale().y) + "," + bits(t.localScale().z) + "|";
        out += std::to_string(t.childCount()) + "\n";
        for (const auto& c : o.components()) {
            Snapshot s(index);
            c->reflect(s);
            out += std::string("  ") + c->typeName() + (c->enabled() ? "+" : "-") + " " + s.out + "\n";
        }
        out += "}\n";
        return true;
    });
    return out;
}

void cleanup() {
    g_runtime.reset();
    std::error_code ec;
    std::filesystem::remove_all(g_prefs, ec);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    eng::log::setEcho(false);
    g_prefs = std::filesystem::temp_directory_path() / ("doctor-fuzz-template-" + std::to_string(::getpid()));
    eng::RuntimeOptions options; // headless
    options.prefsFolder = g_prefs;
    g_runtime = std::make_unique<eng::Runtime>(options);
    registerGameComponents();
    std::atexit(cleanup);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    eng::Engine& engine = eng::Engine::instance();
    const std::string text(reinterpret_cast<const char*>(bytes), size);
    const size_t before = engine.allObjects().size();

    eng::log::Capture capture;
    eng::GameObject* root = eng::scenefile::loadTemplateText(text, "templates/fuzz.json");
    if (!root) {
        require(capture.count(eng::LogLevel::Error) > 0, "a refused template logs an error");
        require(engine.allObjects().size() == before, "a refused template adds no scene object");
        return 0;
    }
    // A template is no scene object.
    require(engine.findById(root->id()) == root && root->scene() == nullptr && !root->transform().parent(),
            "a template is an engine-owned root outside the scene");
    require(engine.allObjects().size() == before, "a template adds no scene object");

    const std::string original = describe(*root);
    eng::GameObject* copy = eng::scenefile::cloneTree(*root, false);
    require(copy && copy->scene() != nullptr, "a copy is a scene object");
    const std::string copied = describe(*copy);
    // A component whose type is not registered cannot be copied; the registry holds every class
    // a template can name, so the copy must be complete.
    if (copied != original) {
        std::fprintf(stderr, "template:\n%s\ncopy:\n%s\n", original.c_str(), copied.c_str());
        require(false, "the copy matches the template");
    }
    // The template is untouched by copying.
    require(describe(*root) == original, "copying leaves the template unchanged");

    const eng::ObjectId rootId = root->id();
    engine.destroy(*copy);
    engine.destroy(*root);
    engine.flushDestroyed();
    require(engine.allObjects().size() == before && engine.findById(rootId) == nullptr,
            "the copy and the template free completely");
    return 0;
}
