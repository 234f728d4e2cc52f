#pragma once
// The engine: owns the objects of the loaded scene, the objects kept across loads and the
// templates; runs frames; keeps time, input, screen, preferences and delayed calls.
//
// Frame order (step):
//   1. time advances (game time by dt x time scale; time scale 0 holds it), input.beginFrame()
//   2. Start of every component woken since the last frame (repeated while Starts wake more)
//   3. systems' beforeUpdate: pointer events on colliders (press, drag, release, click)
//   4. Update of every active, enabled component, in creation order
//   5. delayed calls and delayed destructions that are due (game time)
//   6. systems' afterUpdate: tweens, physics step and contact events, audio
//   7. GUI pass: OnGUI of every active, enabled component
//   8. systems' render: draw the scene, then the GUI pass's textures
//   9. end of frame: objects and components flagged by Destroy are freed (OnDestroy first),
//      repeated while OnDestroy flags more; then a requested scene load takes effect.
#include "platform/core/Input.h"
#include "platform/core/Object.h"
#include "platform/core/System.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace eng {

class Sprite;
class AudioClip;
class Prefs;
struct AppFolder;
namespace scenefile {
struct Adoption;
}

enum class PlatformKind {
    LinuxPlayer,
    WindowsPlayer,
    OSXPlayer,
    LinuxEditor,
    WindowsEditor,
    OSXEditor,
    Android,
    IPhone,
    WebGL,
    Other
};

class Engine {
  public:
    static Engine& instance();
    /// Frees everything and starts a fresh engine (tests).
    static void reset();
    ~Engine();

    // ---- Time ----
    float time() const { return time_; }
    float deltaTime() const { return deltaTime_; }
    float unscaledDeltaTime() const { return unscaledDelta_; }
    float timeScale() const { return timeScale_; }
    void setTimeScale(float s) { timeScale_ = s < 0 ? 0 : s; }
    long frameCount() const { return frameCount_; }

    // ---- Screen and device ----
    int screenWidth() const { return screenW_; }
    int screenHeight() const { return screenH_; }
    /// Set by the backend (window size) or a test; a change behaves as a device rotation.
    void setScreenSize(int w, int h) {
        screenW_ = w;
        screenH_ = h;
    }
    /// Seconds before the screen dims; -1 means never (on the desktop the system's screen saver
    /// is then held off while the game runs).
    int sleepTimeout() const { return sleepTimeout_; }
    void setSleepTimeout(int s);
    PlatformKind platform() const { return platform_; }
    void setPlatform(PlatformKind k) { platform_ = k; }
    /// Opens a URL in the platform's handler (tests replace the handler).
    void openURL(const std::string& url);
    void setUrlHandler(std::function<void(const std::string&)> h) { urlHandler_ = std::move(h); }
    void quit() { quitRequested_ = true; }
    /// A platform that cannot close the game (a browser page) drops the request.
    void cancelQuit() { quitRequested_ = false; }
    bool quitRequested() const { return quitRequested_; }

    Input& input() { return input_; }
    Prefs& prefs() { return *prefs_; }
    /// The names of the user's folders for this game (set by the run loop from its options).
    const AppFolder& appFolder() const { return *appFolder_; }
    void setAppFolder(AppFolder names);

    // ---- Resources ----
    /// What picture and sound paths (of scene files and SpriteRef/ClipRef::load) become. The
    /// runtime wires the drawing's and the audio's; without one a path loads nothing and a scene
    /// file's path is not reported missing.
    using SpriteLoader = std::function<std::shared_ptr<const Sprite>(const std::string&)>;
    using ClipLoader = std::function<std::shared_ptr<AudioClip>(const std::string&)>;
    void setSpriteLoader(SpriteLoader l) { spriteLoader_ = std::move(l); }
    void setClipLoader(ClipLoader l) { clipLoader_ = std::move(l); }
    const SpriteLoader& spriteLoader() const { return spriteLoader_; }
    const ClipLoader& clipLoader() const { return clipLoader_; }

    // ---- Scenes ----
    /// Requests a load; it takes effect at the end of the frame.
    void loadScene(const std::string& name) { pendingScene_ = name; }
    /// Loads at once (start-up, tests; outside a frame only: inside one it is an error line and the
    /// load waits for the frame's end, as loadScene). Returns false when the scene cannot be found.
    bool loadSceneNow(const std::string& name);
    const std::string& sceneName() const { return sceneName_; }
    /// Scenes built in code (tests) take precedence over scene files of the same name.
    void registerSceneBuilder(const std::string& name, std::function<void()> build);

    // ---- Objects ----
    /// A new object in the loaded scene (awake at once unless `deferWake`).
    GameObject* createObject(const std::string& name, Transform* parent = nullptr, bool deferWake = false);
    /// A copy of `original` (an object or a template) named "<name>(Clone)". With a parent the
    /// copy keeps the original's local values under it; otherwise they become world values.
    GameObject* instantiate(const GameObject& original, Transform* parent = nullptr);
    GameObject* instantiate(const GameObject& original, Vec3 position, float rotation,
                            Transform* parent = nullptr);
    /// Flags the object (and its descendants) for destruction at the end of this frame, or
    /// after `delay` seconds of game time.
    void destroy(GameObject& obj, float delay = 0);
    /// Flags one component for removal at the end of this frame.
    void destroy(Component& c);
    /// Frees at once (outside of a frame only: inside one it is an error line and the object is
    /// freed at the frame's end, as destroy).
    void destroyImmediate(GameObject& obj);
    /// Keeps the root of `obj` alive across scene loads.
    void dontDestroyOnLoad(GameObject& obj);

    /// The first active object named `name` (loaded scene and kept objects).
    GameObject* find(const std::string& name) const;
    /// The object (scene, kept or template) with `id`, in constant time; null once it is freed.
    GameObject* findById(ObjectId id) const;
    /// Live objects in creation order (loaded scene first, then kept objects).
    std::vector<GameObject*> allObjects() const;
    /// Components of type T on live objects (active ones unless asked), in creation order of
    /// their objects (loaded scene first, then kept objects), then of the components.
    template <class T> std::vector<T*> findObjectsOfType(bool includeInactive = false) const {
        const std::vector<Component*>& list = componentsOf<T>();
        std::vector<T*> out;
        out.reserve(list.size());
        for (Component* c : list)
            if (wanted(*c, includeInactive)) out.push_back(static_cast<T*>(c));
        return out;
    }
    template <class T> T* findObjectOfType(bool includeInactive = false) const {
        for (Component* c : componentsOf<T>())
            if (wanted(*c, includeInactive)) return static_cast<T*>(c);
        return nullptr;
    }

    /// A template object by resource path (a template file under assets/); cached.
    /// A missing template is null (the caller reports it where it was asked for).
    GameObject* loadTemplate(const std::string& path);
    /// Makes a template object from code (tests); owned by the engine, never awake.
    GameObject* createTemplate(const std::string& name, Transform* parent = nullptr);

    // ---- Frame ----
    /// Runs one frame of `dt` real seconds.
    void step(float dt);
    bool inFrame() const { return inFrame_; }
    /// Systems run their hooks in the order they were added; one added during a frame joins the
    /// frame's later hooks.
    void addSystem(std::unique_ptr<System> s) { systems_.push_back(std::move(s)); }
    template <class T> T* system() const {
        for (auto& s : systems_)
            if (auto* t = dynamic_cast<T*>(s.get())) return t;
        return nullptr;
    }
    /// The engine's one T, made (and added as a system) on first use: state that lives and dies
    /// with the engine, such as the drawing's pictures and fonts or the open overlays.
    template <class T> T& state() {
        const std::size_t slot = typeSlot<T>();
        if (slot >= states_.size()) states_.resize(slot + 1, nullptr);
        if (!states_[slot]) {
            auto owned = std::make_unique<T>();
            states_[slot] = owned.get();
            addSystem(std::move(owned));
        }
        return *static_cast<T*>(states_[slot]);
    }
    /// Frees flagged objects now (end of frame; also used by tests outside a frame).
    void flushDestroyed();

    /// Wakes an object made with `deferWake` (or loaded from a file), with its tree: every
    /// component of its active objects, parents first.
    void wakeTree(GameObject& root);

  private:
    // The objects and the scene reader reach the engine's insides through these.
    friend class GameObject;
    friend class Component;
    friend class Transform;
    friend struct scenefile::Adoption;

    void wakeComponent(Component& c);
    void onReparented(GameObject& obj);
    void invoke(Component& c, const std::string& method, float delay);
    void cancelInvoke(const Component& c, const std::string* method);
    bool isInvoking(const Component& c, const std::string& method) const;
    /// Takes ownership of an object built by the loader (not yet awake).
    GameObject* adopt(std::unique_ptr<GameObject> obj, bool asTemplate);
    void onAttached(Component& c);

    // Every component of a type the game asks for, kept up to date as components come and go,
    // so that lookups (the main camera, the renderers, the colliders) do not walk the scene.
    struct TypeList {
        bool (*is)(const Component&) = nullptr;
        std::vector<Component*> items; // in the order findObjectsOfType gives
        bool unsorted = false;         // an object changed between loaded and kept
    };
    static std::size_t newTypeSlot();
    template <class T> static std::size_t typeSlot() {
        static const std::size_t slot = newTypeSlot();
        return slot;
    }
    template <class T> const std::vector<Component*>& componentsOf() const {
        return typeList(typeSlot<T>(),
                        [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; });
    }
    const std::vector<Component*>& typeList(std::size_t slot, bool (*is)(const Component&)) const;
    static bool wanted(const Component& c, bool includeInactive) {
        const GameObject& o = *c.owner_;
        return !o.destroyed_ && (includeInactive || o.activeInHierarchy_);
    }
    void unlist(Component& c);
    void orderChanged();

    Engine();
    GameObject* instantiateAt(const GameObject& original, Transform* parent, const Vec3* position,
                              float rotation);
    void startPending();
    void runDue();
    void unloadScene();
    void freeObject(GameObject& obj);

    struct Pending {
        float due;
        long seq;
        Component* component;
        ObjectId objectId;
        std::string method;
    };
    struct DelayedDestroy {
        float due;
        ObjectId id;
    };

    mutable std::vector<std::unique_ptr<TypeList>> typeLists_; // by type slot; null until asked for
    std::uint64_t objectOrder_ = 0;
    std::vector<std::unique_ptr<GameObject>> objects_;   // loaded scene and kept objects
    std::vector<std::unique_ptr<GameObject>> templates_; // never awake, not in any scene
    std::unordered_map<ObjectId, GameObject*> byId_;     // both of the above, for findById
    std::unordered_map<std::string, GameObject*> templateByPath_;
    std::vector<Component*> toStart_;
    std::vector<ObjectId> destroyQueue_;
    std::vector<Component*> componentDestroyQueue_;
    std::vector<Pending> invokes_;
    std::vector<DelayedDestroy> delayedDestroys_;
    std::vector<std::unique_ptr<System>> systems_;
    std::vector<System*> states_; // by type slot: the systems state<T>() made
    std::uint64_t componentOrder_ = 0;
    std::unordered_map<std::string, std::function<void()>> sceneBuilders_;
    std::optional<std::string> pendingScene_;
    std::string sceneName_;
    std::function<void(const std::string&)> urlHandler_;
    SpriteLoader spriteLoader_;
    ClipLoader clipLoader_;
    Scene* scene_ = nullptr;
    std::unique_ptr<Scene> sceneObj_;
    Input input_;
    // Behind pointers, so that the engine's includers do not compile the store's header.
    std::unique_ptr<Prefs> prefs_;
    std::unique_ptr<AppFolder> appFolder_;
    float time_ = 0, deltaTime_ = 0, unscaledDelta_ = 0, timeScale_ = 1;
    long frameCount_ = 0;
    long invokeSeq_ = 0;
    int screenW_ = 1280, screenH_ = 720;
    int sleepTimeout_ = -2;
    PlatformKind platform_ = PlatformKind::LinuxPlayer;
    bool quitRequested_ = false;
    bool inFrame_ = false;
};

/// The loaded scene (a name; its objects live in the engine).
class Scene {
  public:
    explicit Scene(std::string n) : name(std::move(n)) {}
    std::string name;
};

inline Engine& engine() {
    return Engine::instance();
}

} // namespace eng
