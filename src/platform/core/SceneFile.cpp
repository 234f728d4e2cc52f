#include "platform/core/SceneFile.h"

#include "platform/core/Adoption.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/core/SceneRead.h"

#include <algorithm>
#include <set>

namespace eng {
using namespace scenefile::detail;

// ---------------------------------------------------------------- loading

namespace {

// The template files being read, outermost first: a template that is asked for while it is
// still being read places itself, directly or through others.
std::vector<std::string>& templatesLoading() {
    // Kept outside LoadContext because each nested template load has a new context, while the
    // check for cycles must see the whole chain.
    static std::vector<std::string> paths;
    return paths;
}

} // namespace

// Scope guard that keeps the template stack matched to the reads in progress, on early returns and
// exceptions too. It cannot be copied, as a copy would pop an entry it never pushed.
struct scenefile::TemplateLoading {
    explicit TemplateLoading(const std::string& path) { templatesLoading().push_back(path); }
    ~TemplateLoading() { templatesLoading().pop_back(); }
    TemplateLoading(const TemplateLoading&) = delete;
    TemplateLoading& operator=(const TemplateLoading&) = delete;
};

namespace scenefile::detail {

/// The template at `path` for an object or a field; a missing one, a cycle of templates and a
/// chain of too many are error lines, and give null.
GameObject* loadTemplateChecked(const std::string& path, LoadContext& ctx, const std::string& object,
                                const std::string& component, const std::string& field) {
    const auto& loading = templatesLoading();
    // When a places b and b places a, the stack is [a, b] and the message reads "a -> b -> a". The
    // test runs before the engine is asked, so that the cycle ends here instead of recursing.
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

} // namespace scenefile::detail

namespace {

// Absent keys leave the transform alone, so a placed template keeps its own position, rotation or
// scale unless the file overrides it. Values are local to the parent.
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
        // Ones, not zeros, so that [2, 3] sets z to 1; a single number such as 2 scales all three
        // axes.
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

// Keys that buildObject and its helpers read. A new key must be added here as well, or each use of
// it is logged as unknown.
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
    // An object at depth d is on level d + 1, so with a limit of 3 the depths 0, 1 and 2 are
    // allowed, and children of an object at depth 2 are refused with one error for the whole
    // array.
    if (depth + 1 >= scenefile::kMaxObjectDepth)
        return ctx.error(o.name(), "", "children",
                         "objects nest deeper than " + std::to_string(scenefile::kMaxObjectDepth) +
                             " levels; the deeper ones are left out");
    for (const json& c : *children)
        buildObject(c, &o.transform(), depth + 1, ctx);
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
        o = scenefile::Adoption::adopt(std::make_unique<GameObject>(name), ctx.asTemplate);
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

/// Reads a scene document (its "objects" array) or a template document (its "object") and builds
/// it with `build`; the file's references are resolved once all of it is built. False, with an
/// error line, when the document is not one.
template <class Build>
bool buildDocument(const std::string& text, const std::string& label, bool asTemplate, Build build) {
    json doc;
    if (!parseDocument(text, label, doc)) return false;
    const json* body = member(doc, asTemplate ? "object" : "objects");
    if (!body || !(asTemplate ? body->is_object() : body->is_array())) {
        log::error(label + (asTemplate ? ": a template needs an \"object\""
                                       : ": a scene needs an \"objects\" array"));
        return false;
    }
    LoadContext ctx;
    ctx.label = label;
    ctx.asTemplate = asTemplate;
    build(*body, ctx);
    ctx.resolveReferences();
    return true;
}

} // namespace

namespace scenefile {

bool loadSceneText(const std::string& text, const std::string& label, std::vector<GameObject*>& created) {
    return buildDocument(text, label, false, [&](const json& objects, LoadContext& ctx) {
        for (const json& o : objects)
            buildObject(o, nullptr, 0, ctx);
        created = ctx.created;
    });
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
    GameObject* root = nullptr;
    buildDocument(text, label, true,
                  [&](const json& object, LoadContext& ctx) { root = buildObject(object, nullptr, 0, ctx); });
    return root;
}

GameObject* loadTemplateFile(const std::string& path) {
    // A missing file is reported by the caller, which knows where it was asked for.
    auto text = resources::loadText(path, ResourceKind::Scene);
    if (!text) return nullptr;
    // Stays on the stack until the text has been built, nested templates included, which is what
    // lets loadTemplateChecked notice a cycle. loadTemplateText alone does not register a path.
    TemplateLoading loading(path);
    return loadTemplateText(*text, path + ".json");
}

} // namespace scenefile

} // namespace eng
