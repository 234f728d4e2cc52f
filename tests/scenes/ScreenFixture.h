#pragma once
// The game's own screens from the shipped scene and template files, driven headless through
// taps and keys: every component registered, the texts in English, a fresh preference folder,
// URLs captured instead of opened, and a camera-only stand-in for every scene a test leaves to.
#include "audio/MMusic.h"
#include "audio/MSound.h"
#include "core/MApplication.h"
#include "data/Localization.h"
#include "platform/core/Camera.h"
#include "platform/core/SceneFile.h"
#include "platform/scene/Builtins.h"
#include "platform/scene/Driver.h"
#include "platform/scene/Renderers.h"
#include "scenes/MPopup.h"
#include "scenes/SceneRegistration.h"
#include "support/GameState.h"
#include "ui/UiRegistration.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

/// Runs a check in every Update of its object: it sees what the pointer events of the same frame
/// did, before a scene load at the end of that frame takes the scene away.
class FrameProbe : public eng::Component {
  public:
    std::function<void()> each;
    void Update() override {
        if (each) each();
    }
};

class ScreenFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        eng::log::setEcho(false);
        resetGameState();
        eng::registerBuiltinComponents();
        eng::ComponentRegistry::add<MSound>("MSound");
        eng::ComponentRegistry::add<MMusic>("MMusic");
        registerUiComponents();
        registerSceneComponents();
        data::Localization::setSystemLanguageProvider([this] { return systemLanguage; });
    }
    void TearDown() override {
        driver.reset();
        resetGameState();
        eng::log::setEcho(true);
    }
    static void resetGameState() { testsupport::resetGameState(); }

    /// A w x h screen with stand-ins for the scenes named in `standIns` (camera only).
    void start(int w = 1280, int h = 720, std::vector<std::string> standIns = {"Game"}) {
        driver = std::make_unique<eng::Driver>(w, h);
        driver->engine().setUrlHandler([this](const std::string& u) { urls.push_back(u); });
        for (const std::string& n : standIns)
            driver->engine().registerSceneBuilder(n, [] { camera(); });
        driver->engine().registerSceneBuilder("Blank", [] { camera(); });
    }
    /// The application object made before any screen starts, so a test can set its state first.
    MApplication& appFirst() {
        EXPECT_TRUE(driver->load("Blank"));
        return MApplication::instance();
    }
    static eng::GameObject* camera(eng::Vec3 at = {0, 0, -10}) {
        auto* cam = eng::Engine::instance().createObject("Main Camera");
        cam->transform().setLocalPosition(at);
        cam->addComponent<eng::Camera>()->orthographicSize = 3.6f;
        return cam;
    }

    eng::GameObject* find(const std::string& name) const { return driver->engine().find(name); }
    template <class T> T* on(const std::string& name) const {
        eng::GameObject* o = find(name);
        EXPECT_TRUE(o) << "no object " << name;
        return o ? o->getComponent<T>() : nullptr;
    }
    const std::string& scene() const { return driver->engine().sceneName(); }
    void tap(const std::string& name) { ASSERT_TRUE(driver->tapObject(name)) << name; }
    bool playing(const std::string& sound) const {
        auto* s = on<MSound>(sound);
        return s && s->source() && s->source()->isPlaying();
    }
    /// Adds a probe to the loaded scene.
    FrameProbe* probe(std::function<void()> each) {
        auto* p = driver->engine().createObject("Probe")->addComponent<FrameProbe>();
        p->each = std::move(each);
        return p;
    }

    std::string systemLanguage = "English";
    std::vector<std::string> urls;
    std::unique_ptr<eng::Driver> driver;
};
