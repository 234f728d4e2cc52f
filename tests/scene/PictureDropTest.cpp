// After a scene change the picture store lets go of the pictures that no object holds any more,
// so that pictures of scenes left behind do not pile up; kept objects keep theirs. The store is
// the engine's and goes with it.
#include "platform/core/Resources.h"
#include "platform/scene/Drawing.h"
#include "platform/scene/Driver.h"
#include "platform/scene/Overlay.h"
#include "platform/scene/Renderers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace eng;
namespace fs = std::filesystem;

namespace {

struct GuiPicture : Component {
    void OnGUI() override { drawing::guiTexture("img/kept", {0, 0, 8, 8}); }
};

// Gives each test a picture folder, a store and an engine of its own. Both scenes create an object
// called "plain" with a different picture, and only "kept" is carried from one scene to the next.
class PictureDrop : public ::testing::Test {
  protected:
    void SetUp() override {
        log::setEcho(false);
        oldRoot = resources::root();
        // The fixture's address is part of the name, so two fixtures alive at once in one process
        // never share a folder.
        root = fs::temp_directory_path() /
               ("picture-drop-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                std::to_string(reinterpret_cast<std::uintptr_t>(this)));
        fs::create_directories(root / "img");
        for (const char* name : {"kept", "first", "second"})
            std::ofstream(root / "img" / (std::string(name) + ".svg"))
                << "<svg xmlns='http://www.w3.org/2000/svg' width='8' height='8'><rect width='8' "
                   "height='8'/></svg>";
        resources::setRoot(root);
        driver = std::make_unique<Driver>(320, 200);
        // The store is reached through a free function and is not part of the driver, so pictures
        // from earlier tests would otherwise spoil the exact counts of 2.
        drawing::textures().clear();
        driver->engine().registerSceneBuilder("First", [] {
            Engine& e = Engine::instance();
            GameObject* kept = e.createObject("kept");
            kept->addComponent<SpriteRenderer>()->setSprite(SpriteRef::load("img/kept"));
            e.dontDestroyOnLoad(*kept);
            e.createObject("plain")->addComponent<SpriteRenderer>()->setSprite(SpriteRef::load("img/first"));
        });
        driver->engine().registerSceneBuilder("Second", [] {
            Engine::instance().createObject("plain")->addComponent<SpriteRenderer>()->setSprite(
                SpriteRef::load("img/second"));
        });
    }
    void TearDown() override {
        // The driver goes first because its objects hold pictures; then the store is emptied, and
        // only then does the folder go.
        driver.reset();
        drawing::textures().clear();
        resources::setRoot(oldRoot);
        // With an error code, a failed removal does not throw out of the teardown.
        std::error_code ec;
        fs::remove_all(root, ec);
        log::setEcho(true);
    }
    fs::path root, oldRoot;
    std::unique_ptr<Driver> driver;
};

TEST_F(PictureDrop, PicturesOfTheSceneLeftGoAndKeptObjectsKeepTheirs) {
    ASSERT_TRUE(driver->load("First"));
    // Weak pointers watch without holding. A shared pointer here would itself count as a holder
    // and keep "first" alive through the scene change.
    std::weak_ptr<Texture> kept = drawing::textures().get("img/kept");
    std::weak_ptr<Texture> first = drawing::textures().get("img/first");
    ASSERT_FALSE(kept.expired());
    ASSERT_FALSE(first.expired());
    EXPECT_EQ(drawing::textures().size(), 2u);

    ASSERT_TRUE(driver->load("Second"));
    EXPECT_TRUE(first.expired()) << "the store still holds a picture no object holds";
    ASSERT_FALSE(kept.expired()) << "a kept object's picture went";
    // A store that had dropped its entry and read the file again would give a different pointer.
    EXPECT_EQ(drawing::textures().get("img/kept"), kept.lock()) << "the kept picture is the one in the store";
    EXPECT_EQ(drawing::textures().size(), 2u); // kept, second

    // A picture dropped is found again when a later scene wants it.
    ASSERT_TRUE(driver->load("First"));
    EXPECT_NE(drawing::textures().get("img/first"), nullptr);
}

// The pictures, the GUI pass's draws, the open overlays and the resource loaders are the engine's:
// a new engine (the next game in the process, the next test) starts without any of them.
TEST_F(PictureDrop, AnEnginesPicturesOverlaysAndLoadersGoWithIt) {
    ASSERT_TRUE(driver->load("First"));
    ASSERT_GT(drawing::textures().size(), 0u);
    GameObject* popup = driver->engine().createObject("popup", nullptr, true);
    Overlay::on(*popup, "popup", 0);
    driver->engine().wakeTree(*popup);
    driver->engine().createObject("gui")->addComponent<GuiPicture>();
    driver->frames(1);
    ASSERT_NE(Overlay::top(), nullptr);
    ASSERT_FALSE(drawing::lastGuiDraws().empty());
    ASSERT_TRUE(driver->engine().spriteLoader());
    std::weak_ptr<Texture> held = drawing::textures().get("img/kept");

    driver.reset();
    EXPECT_TRUE(held.expired()) << "a picture outlived its engine";
    EXPECT_EQ(drawing::textures().size(), 0u);
    EXPECT_TRUE(drawing::lastGuiDraws().empty());
    EXPECT_EQ(Overlay::top(), nullptr);
    EXPECT_FALSE(Engine::instance().spriteLoader());
    EXPECT_FALSE(Engine::instance().clipLoader());
    EXPECT_FALSE(SpriteRef::load("img/kept")) << "a path loaded without an engine that draws";

    // A new runtime wires its own loaders and fills its own store.
    driver = std::make_unique<Driver>(320, 200);
    EXPECT_TRUE(SpriteRef::load("img/kept"));
    EXPECT_EQ(drawing::textures().size(), 1u);
}

} // namespace
