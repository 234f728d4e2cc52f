// The game scene's pictures are rasterised into the picture cache while the level select is up.
#include "platform/scene/Prewarm.h"
#include "game/Registration.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/render/Renderer.h"
#include "platform/scene/Drawing.h"
#include "platform/scene/Renderers.h"
#include "platform/scene/Runtime.h"
#include "support/GameState.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <set>
#include <sstream>
#include <thread>

namespace {

namespace fs = std::filesystem;

// Counts of the finished and the half-written files in the cache folder.
struct Folder {
    int pictures = 0, temporary = 0;
};
Folder look(const fs::path& dir) {
    Folder f;
    // With an error code, a folder that does not exist gives an empty walk and zero counts instead
    // of an exception.
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec))
        ++(e.path().string().find(".tmp") != std::string::npos ? f.temporary : f.pictures);
    return f;
}

class PrewarmTest : public ::testing::Test {
  protected:
    void SetUp() override {
        eng::log::setEcho(false);
        testsupport::resetGameState();
        eng::RuntimeOptions o;
        o.headless = false;
        o.software = true;
        o.hiddenWindow = true;
        o.prefsFolder = prefs.path();
        o.pictureCache = cache.path();
        // Prewarming runs while a scene in this list is up and prepares the pictures of
        // prewarmScene.
        o.prewarmWhile = {"Levels"};
        o.prewarmScene = "Game";
        rt = std::make_unique<eng::Runtime>(o);
        registerGameComponents();
    }
    void TearDown() override {
        // The runtime goes first, so its worker has ended before the state is reset and the
        // temporary folders are removed.
        rt.reset();
        testsupport::resetGameState();
        eng::log::setEcho(true);
    }
    eng::PrewarmHost* host() const { return eng::Engine::instance().system<eng::PrewarmHost>(); }
    testsupport::TempDir prefs, cache;
    std::unique_ptr<eng::Runtime> rt;
};

TEST_F(PrewarmTest, LevelSelectFillsTheCacheWithWhatTheGameSceneDraws) {
    if (!rt->renderer()) GTEST_SKIP() << "no window renderer on this machine";
    ASSERT_TRUE(eng::Engine::instance().loadSceneNow("Levels"));
    rt->frame();
    ASSERT_NE(host(), nullptr);
    EXPECT_EQ(host()->worker(), nullptr) << "started before the first frame was shown";
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // Frames are needed to get the worker started, at most 60 of them. After that the loop below
    // only sleeps while the worker's own thread goes on, until it finishes or the minute is over;
    // the assertions then tell which.
    for (int i = 0; (!host()->worker() || !host()->worker()->finished()) && i < 60; ++i)
        rt->frame();
    while (host()->worker() && !host()->worker()->finished() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_NE(host()->worker(), nullptr);
    ASSERT_TRUE(host()->worker()->finished());
    const Folder warmed = look(cache.path());
    EXPECT_GE(warmed.pictures, 20);
    EXPECT_EQ(warmed.temporary, 0);

    // The game's first frame finds every picture it draws in the cache: at the size it draws
    // it, or it would have written a file of its own.
    ASSERT_TRUE(eng::Engine::instance().loadSceneNow("Game"));
    EXPECT_EQ(host()->worker(), nullptr) << "the worker outlived its scene";
    rt->frame();
    // An unchanged count means that drawing the game added no picture. A picture prewarmed at
    // another size would have added a file.
    EXPECT_EQ(look(cache.path()).pictures, warmed.pictures);
}

TEST_F(PrewarmTest, SceneChangeAndQuitStopTheWorkerMidway) {
    if (!rt->renderer()) GTEST_SKIP() << "no window renderer on this machine";
    // Quit has to come last, because it destroys the runtime that both passes use.
    for (const char* leave : {"scene change", "quit"}) {
        SCOPED_TRACE(leave);
        ASSERT_TRUE(eng::Engine::instance().loadSceneNow("Levels"));
        rt->frame();
        // The worker is not there after the first frame, so a second one is run to start it.
        rt->frame();
        ASSERT_NE(host()->worker(), nullptr);
        if (std::string(leave) == "quit") {
            rt.reset(); // joins the worker with the engine's systems
        } else {
            ASSERT_TRUE(eng::Engine::instance().loadSceneNow("Menu"));
            EXPECT_EQ(host()->worker(), nullptr);
        }
        // Stopping midway must leave no partly written picture behind, whichever way the scene was
        // left.
        EXPECT_EQ(look(cache.path()).temporary, 0);
    }
}

// A first frame with a cold cache makes the pictures it draws before its pass, together: each
// once and at the size the pass draws it, or the pass would write one of its own.
TEST_F(PrewarmTest, AColdFirstFrameMakesEachPictureOnceAtTheSizeDrawn) {
    if (!rt->renderer()) GTEST_SKIP() << "no window renderer on this machine";
    ASSERT_TRUE(eng::Engine::instance().loadSceneNow("Menu"));
    rt->frame();
    std::set<const eng::Texture*> drawn;
    for (const eng::RenderComponent* r : eng::RenderHost::drawOrder())
        if (const eng::Texture* t = r->drawnTexture(); t && t->isVector()) {
            drawn.insert(t);
            EXPECT_FALSE(t->missingRaster(rt->renderer()->device())) << t->path();
        }
    ASSERT_GE(drawn.size(), 2u) << "the menu should draw several pictures";
    EXPECT_EQ(look(cache.path()).pictures, static_cast<int>(drawn.size()));
    EXPECT_EQ(look(cache.path()).temporary, 0);
    rt->frame();
    EXPECT_EQ(look(cache.path()).pictures, static_cast<int>(drawn.size()));
}

// Every object of the loaded scene in creation order: its name, parent, whether it is active,
// its components' types and where it stands (to a hundredth).
std::string describeScene() {
    std::ostringstream out;
    for (eng::GameObject* o : eng::Engine::instance().allObjects()) {
        const eng::Transform* parent = o->transform().parent();
        const eng::Vec3 p = o->transform().position();
        out << o->name() << " < " << (parent ? parent->gameObject().name() : "-")
            << (o->activeInHierarchy() ? "" : " off") << " @" << std::lround(p.x * 100) << ","
            << std::lround(p.y * 100) << ":";
        for (const auto& c : o->components())
            out << " " << c->typeName();
        out << "\n";
    }
    return out.str();
}

// The browser reads the game scene's templates ahead, one a frame while the level select is up
// (mid-frame, as a parental gate reads its own): the game scene must load the same after it.
TEST(PrewarmTemplates, GameSceneLoadsTheSameWithItsTemplatesReadAhead) {
    eng::log::setEcho(false);
    const std::vector<std::string> templates = eng::sceneTemplates("Game");
    ASSERT_FALSE(templates.empty());
    EXPECT_EQ(std::set<std::string>(templates.begin(), templates.end()).size(), templates.size())
        << "a template listed twice";
    std::string plain, ahead;
    for (bool readAhead : {false, true}) {
        SCOPED_TRACE(readAhead ? "read ahead" : "plain");
        testsupport::resetGameState();
        testsupport::TempDir prefs;
        eng::RuntimeOptions o;
        o.prefsFolder = prefs.path();
        eng::Runtime rt(o);
        registerGameComponents();
        eng::Engine& e = eng::Engine::instance();
        ASSERT_TRUE(e.loadSceneNow("Levels"));
        rt.frame();
        if (readAhead) {
            // Nested ones first, as the browser does; every one is there, none missing.
            for (auto it = templates.rbegin(); it != templates.rend(); ++it) {
                EXPECT_NE(e.loadTemplate(*it), nullptr) << *it;
                rt.frame();
            }
        }
        eng::random::seed(7);
        ASSERT_TRUE(e.loadSceneNow("Game"));
        for (int i = 0; i < 3; ++i)
            rt.frame();
        (readAhead ? ahead : plain) = describeScene();
    }
    testsupport::resetGameState();
    eng::log::setEcho(true);
    EXPECT_GT(std::count(plain.begin(), plain.end(), '\n'), 20);
    EXPECT_EQ(ahead, plain);
}

} // namespace
