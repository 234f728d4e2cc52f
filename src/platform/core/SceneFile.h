#pragma once
// Scene and template files: JSON text under assets/ (scenes/<Name>.json, templates/...json).
//
//   {"version": 1,
//    "objects": [                       // a template file has "object": {...} instead
//      {"name": "PlayBtn", "id": "play", "tag": "Btn", "active": true,
//       "position": [x, y, z], "rotation": degrees, "scale": [sx, sy, sz],
//       "components": [{"type": "SpriteRenderer", "sprite": "img/ui/btn_play"}, {"type": "MButton"}],
//       "children": [ ... ]},
//      {"template": "templates/sounds", "name": "Sounds", "position": [0, 0]}   // a copy of a template
//    ]}
//
// Field values: numbers, booleans, strings; vectors as arrays; colours as [r, g, b, a] or
// "#RRGGBB[AA]"; enums by name; sprites and clips by resource path; objects and components
// of the same file as {"ref": "<id>"} (the id defaults to the object's name); templates as
// {"template": "<path>"}. Every problem is one error line naming the file, the object, the
// component and the field; the rest of the file still loads. Objects nest at most
// kMaxObjectDepth levels (template copies included), template files place each other at most
// kMaxTemplateChain deep and never in a cycle; JSON values nested deeper than kMaxJsonDepth are
// left out while parsing.
#include "platform/core/Object.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace eng {

/// Component classes by the name scene files use.
class ComponentRegistry {
  public:
    using Factory = std::function<std::unique_ptr<Component>()>;
    static void add(const std::string& name, Factory f);
    template <class T> static void add(const std::string& name) {
        add(name, [] { return std::make_unique<T>(); });
    }
    static std::unique_ptr<Component> create(const std::string& name);
    static bool has(const std::string& name);
};

namespace scenefile {
/// Levels of an object tree a file may build: a root and 63 levels below it.
inline constexpr int kMaxObjectDepth = 64;
/// Objects one file may make, template copies counted with all their objects: a template that
/// places copies of one that places copies ... would otherwise grow without bound.
inline constexpr int kMaxObjects = 20000;
/// Template files being read inside each other (a template placing a template placing ...).
inline constexpr int kMaxTemplateChain = 16;
/// Nesting of JSON arrays and objects kept by the parser: room for kMaxObjectDepth levels of
/// objects ("children": [{...}] is two levels each) and their fields.
inline constexpr int kMaxJsonDepth = 2 * kMaxObjectDepth + 32;
/// Marks a template file as being read, for the detection of cycles.
struct TemplateLoading;

/// Loads "scenes/<name>" into the engine's loaded scene; the created objects are returned in
/// creation order (not yet awake). False when the file is missing or not a scene.
bool loadSceneFile(const std::string& name, std::vector<GameObject*>& created);
/// Loads objects from JSON text (a scene document); `label` names the source in errors.
bool loadSceneText(const std::string& text, const std::string& label, std::vector<GameObject*>& created);
/// Loads a template file as a template object tree owned by the engine; null when it fails.
GameObject* loadTemplateFile(const std::string& path);
GameObject* loadTemplateText(const std::string& text, const std::string& label);
/// Copies an object tree (components by their registered type and fields); the copy is owned
/// by the engine's loaded scene (or is a template when asTemplate), not yet awake.
GameObject* cloneTree(const GameObject& original, bool asTemplate);
} // namespace scenefile

} // namespace eng
