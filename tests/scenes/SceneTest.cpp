/*
 * Runs scene controllers in small scenes built in code and checks the order of their hooks, the
 * layout after start-up and rotation, and their helpers for layers, lookup and deletion. A test
 * passes a build function to load, which registers it as a scene builder and loads that scene. The
 * build function stores pointers to the new components in the test's locals, and the test then
 * steps frames, resizes the screen or presses the back key. Recording subclasses note calls while
 * the real layout still runs. Tests that start several times drop the driver and reset the game
 * state between cases.
 */
#include "platform/scene/Drawing.h"
#include "platform/scene/Physics.h"
#include "scenes/MScene.h"
#include "scenes/Test.h"
#include "ui/MButton.h"
#include "ui/MLabel.h"
#include "ui/MSlider.h"
#include "ui/UiFixture.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

// Counts the x writes of layout, one per placement of an element or of the background.
template <class Base> class Counted : public Base {
  public:
    // Start-up placements are counted too, so a test that wants the effect of a resize alone sets
    // this back to zero first.
    int xWrites = 0;
    void setX(float v) override {
        ++xWrites;
        // The write is passed on, so the element really moves and the tests can check its position
        // as well as the count.
        Base::setX(v);
    }
};
using CountedUi = Counted<MUIComponent>;
using CountedBack = Counted<MSprite>;

// A controller that records its hooks.
class Recorder : public MScene {
  public:
    // Hook names in the order of the calls; tests compare this list to prove which hook came
    // first.
    std::vector<std::string> events;
    // Optional callbacks that run inside the hook, after its name is recorded. They let a test
    // look at the scene at that very moment; an empty one is skipped.
    std::function<void(Recorder&)> onInitGui, onResize;
    void InitGui() override {
        events.push_back("InitGui");
        if (onInitGui) onInitGui(*this);
    }
    void OnResize() override {
        events.push_back("OnResize");
        if (onResize) onResize(*this);
    }
    void OnUpdate() override { events.push_back("OnUpdate"); }
    void OnBackClick() override { events.push_back("OnBackClick"); }
    // Gives 0 for a hook that was never called. The cast makes the result comparable with plain
    // int literals without a signedness warning.
    int count(const std::string& e) const {
        return static_cast<int>(std::count(events.begin(), events.end(), e));
    }
};

// Reports itself as a popup, which is what makes distribToLayer put its renderer on the popup
// layer.
class PopupScene : public MScene {
  public:
    bool isPopup() const override { return true; }
};

class SceneTest : public UiFixture {
  protected:
    // Loads a scene with a camera at `camPos` and whatever `build` adds; runs its first frame.
    void load(const std::function<void()>& build, eng::Vec3 camPos = {1, 2, -10}) {
        // Captures by copy, so the builder owns its build function and camera position. The build
        // function itself often refers to locals of the test, so the scene must not be loaded
        // again after that test has ended.
        driver->engine().registerSceneBuilder("Scene", [=] {
            auto* cam = eng::Engine::instance().createObject("Main Camera");
            cam->transform().setLocalPosition(camPos);
            cam->addComponent<eng::Camera>()->orthographicSize = 3.6f;
            build();
        });
        driver->load("Scene");
    }
    eng::GameObject* object(const std::string& name, float w = 0, float h = 0,
                            eng::Transform* parent = nullptr) {
        // With the default size of 0 the object gets no renderer, which suits controllers and
        // plain parents. It goes to the current engine, so it is called from within a build
        // function.
        eng::GameObject* o = eng::Engine::instance().createObject(name, parent);
        if (w > 0) o->addComponent<eng::SpriteRenderer>()->setSprite(picture(w, h));
        return o;
    }
    eng::Vec2 toScreen(float x, float y) const {
        return eng::Camera::main()->worldToScreenPoint({x, y, 0}).xy();
    }
    // The position is the sprite's middle, so half the width is added. At 1280x720 with the camera
    // at x = 1 the view ends at 1 + 6.4 = 7.4; a button 1 unit wide stands at 6.9, and 6.9 + 0.5
    // maps to pixel 1280.
    float rightEdge(const MSprite& s) const { return toScreen(s.x() + s.width_clear() / 2, 0).x; }
};

// The order is proved through values: InitGui already sees the screen size, and an alignment set
// inside InitGui is already applied when the load returns, so the layout must have come after it.
TEST_F(SceneTest, StartUpRunsGeometryThenInitGuiThenLayout) {
    start(1280, 720);
    Recorder* scene = nullptr;
    MButton* play = nullptr;
    eng::Vec2 sizeSeenByInitGui;
    load([&] {
        play = object("PlayBtn", 1, 0.5f)->addComponent<MButton>();
        play->gameObject().addComponent<eng::BoxCollider2D>();
        scene = object("Controller")->addComponent<Recorder>();
        scene->onInitGui = [&](Recorder& r) {
            sizeSeenByInitGui = r.screenSize;
            r.getButton("PlayBtn")->aligment = MUIComponent::TOP_RIGHT; // the layout pass places it
        };
    });
    EXPECT_EQ(sizeSeenByInitGui, (eng::Vec2{1280, 720}));
    ASSERT_GE(scene->events.size(), 1u);
    EXPECT_EQ(scene->events.front(), "InitGui");
    EXPECT_NEAR(rightEdge(*play), 1280, 0.01f);
    EXPECT_EQ(scene->count("OnResize"), 0); // start-up is no resize
}

TEST_F(SceneTest, RotationRedoesTheLayoutOnceThenOnResize) {
    start(1280, 720);
    Recorder* scene = nullptr;
    CountedUi* ui = nullptr;
    CountedBack* back = nullptr;
    load([&] {
        back = object("Back", 10, 5)->addComponent<CountedBack>();
        ui = object("Corner", 1, 0.5f)->addComponent<CountedUi>();
        ui->aligment = MUIComponent::TOP_RIGHT;
        scene = object("Controller")->addComponent<Recorder>();
        scene->back = &back->gameObject();
    });
    driver->frames(2);
    // Clears the start-up placements, so that the counts below belong to the rotation alone.
    ui->xWrites = back->xWrites = 0;
    float edgeSeenByOnResize = 0, scaleSeenByOnResize = 0;
    // The values are read inside the hook, because reading them after the frames could not tell
    // whether the layout ran before or after OnResize.
    scene->onResize = [&](Recorder&) {
        edgeSeenByOnResize = rightEdge(*ui);
        scaleSeenByOnResize = back->scaleX();
    };

    driver->resize(720, 1280);
    // More frames than the resize needs: a layout repeated in each frame would push the counts
    // above 1.
    driver->frames(5);
    EXPECT_EQ(scene->count("OnResize"), 1);
    EXPECT_EQ(back->xWrites, 1);
    EXPECT_EQ(ui->xWrites, 1);
    EXPECT_EQ(scene->screenSize, (eng::Vec2{720, 1280}));
    EXPECT_FALSE(MApplication::instance().isLandscape);
    // In portrait the view is 12.8 units high and 12.8 * 720 / 1280 = 7.2 wide, so the shorter
    // side keeps the 7.2 units it had in landscape.
    EXPECT_FLOAT_EQ(eng::Camera::main()->orthographicSize, 6.4f);
    // Everything was in place before OnResize ran.
    EXPECT_NEAR(edgeSeenByOnResize, 720, 0.01f);
    // The 10 by 5 background needs 7.2 / 10 = 0.72 for the width and 12.8 / 5 = 2.56 for the
    // height; the larger factor covers both.
    EXPECT_NEAR(scaleSeenByOnResize, 2.56f, 1e-5f);
}

TEST_F(SceneTest, BackgroundCoversTheViewAndIsCentred) {
    struct Case {
        int w, h;
        float scale; // 10 x 5 background
    } cases[] = {{720, 1280, 2.56f}, {1280, 720, 1.44f}, {1024, 768, 1.44f}};
    for (const Case& c : cases) {
        start(c.w, c.h);
        MSprite* back = nullptr;
        load([&] {
            back = object("Back", 10, 5)->addComponent<MSprite>();
            back->setScaleX(3); // whatever the scene had, it is refitted from scale 1
            object("Controller")->addComponent<MScene>()->back = &back->gameObject();
        });
        const eng::Rect view = MApplication::instance().worldViewArea;
        EXPECT_NEAR(back->scaleX(), c.scale, 1e-5f) << c.w;
        EXPECT_NEAR(back->scaleY(), c.scale, 1e-5f) << c.w;
        EXPECT_NEAR(back->x(), 1, 1e-4f) << c.w; // the camera's position is the view's centre
        EXPECT_NEAR(back->y(), 2, 1e-4f) << c.w;
        // The picture is twice as wide as high, so covering the view's height takes twice that
        // height in width. At 1280x720 this is max(12.8, 14.4) = 14.4, the same as 10 * 1.44.
        EXPECT_NEAR(back->width(), std::max(view.width, view.height * 2), 1e-3f) << c.w;
        // The next case starts a driver with another screen size, so the old one goes first and
        // then the shared game state is cleared.
        driver.reset();
        resetGameState();
    }
}

// The controller's back field is left unset: rotation must still move the aligned element to the
// new right edge and log no error.
TEST_F(SceneTest, WithoutBackgroundTheLayoutStillRuns) {
    start(1280, 720);
    MUIComponent* ui = nullptr;
    load([&] {
        ui = object("Corner", 1, 0.5f)->addComponent<MUIComponent>();
        ui->aligment = MUIComponent::TOP_RIGHT;
        object("Controller")->addComponent<MScene>();
    });
    driver->resize(720, 1280);
    eng::log::Capture cap;
    driver->frames(1);
    EXPECT_NEAR(rightEdge(*ui), 720, 0.01f);
    EXPECT_EQ(cap.count(eng::LogLevel::Error), 0);
}

TEST_F(SceneTest, UpdateComesBeforeTheBackKeyInItsFrame) {
    start();
    Recorder* scene = nullptr;
    load([&] { scene = object("Controller")->addComponent<Recorder>(); });
    // Drops what start-up recorded, so the expected list begins with the first frame stepped here.
    scene->events.clear();
    driver->frames(1);
    driver->back();
    driver->frames(1);
    // The first and last OnUpdate come from the two explicit frames. The pair between them comes
    // from back(), which runs a frame of its own with the key pressed.
    const std::vector<std::string> expected{"OnUpdate", "OnUpdate", "OnBackClick", "OnUpdate"};
    EXPECT_EQ(scene->events, expected);
}

class QuietTest : public Test {
  public:
    // Counts both hooks together, since the test expects neither to be called.
    int hooks = 0;
    void OnUpdate() override { ++hooks; }
    void OnBackClick() override { ++hooks; }
};

// The zero count alone could also mean that the controller does nothing at all; the new screen
// size after one more frame shows that it still runs and notices the resize.
TEST_F(SceneTest, TestControllerIgnoresFramesAndTheBackKeyButKeepsTheResizeCheck) {
    start(1280, 720);
    QuietTest* scene = nullptr;
    load([&] { scene = object("Controller")->addComponent<QuietTest>(); });
    driver->back();
    driver->frames(2);
    EXPECT_EQ(scene->hooks, 0);
    driver->resize(720, 1280);
    driver->frames(1);
    EXPECT_EQ(scene->screenSize, (eng::Vec2{720, 1280}));
}

// Panel holds A, B and a second Panel, and C sits under B. Deleting by the name Panel removes A, B
// and C, but spares the inner object because it bears that name itself.
TEST_F(SceneTest, DestroyChildrensKeepsEveryObjectOfThatName) {
    start();
    MScene* scene = nullptr;
    load([&] {
        eng::GameObject* panel = object("Panel");
        object("A", 0, 0, &panel->transform());
        eng::GameObject* b = object("B", 0, 0, &panel->transform());
        object("C", 0, 0, &b->transform());
        object("Panel", 0, 0, &panel->transform());
        scene = object("Controller")->addComponent<MScene>();
    });
    eng::GameObject* outer = driver->engine().find("Panel");
    // Ids are kept instead of pointers, because the objects are freed at the end of the frame and
    // a pointer could not be checked after that.
    std::vector<eng::ObjectId> doomed;
    for (const char* n : {"A", "B", "C"})
        doomed.push_back(driver->engine().find(n)->id());
    scene->DestroyChildrens("Panel");
    for (eng::ObjectId id : doomed) {
        // Flagged now, still allocated until the end of the frame.
        ASSERT_NE(driver->engine().findById(id), nullptr);
        EXPECT_TRUE(driver->engine().findById(id)->isDestroyed());
    }
    driver->frames(1);
    for (eng::ObjectId id : doomed)
        EXPECT_EQ(driver->engine().findById(id), nullptr);
    ASSERT_EQ(driver->engine().find("Panel"), outer);
    EXPECT_FALSE(outer->isDestroyed());
    // A and B have left the child list, and the inner Panel is still attached to the outer one.
    ASSERT_EQ(outer->transform().childCount(), 1);
    EXPECT_EQ(outer->transform().child(0)->gameObject().name(), "Panel");
}

// The overlay draws two pictures when their files exist and draws nothing, rather than a
// placeholder, when they do not.
TEST_F(SceneTest, DebugOverlayMarksBannerAndGameArea) {
    struct Case {
        bool files;
        size_t draws;
    } cases[] = {{true, 2}, {false, 0}};
    for (const Case& c : cases) {
        if (c.files) {
            assets.write("banner/banner.svg",
                         "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"320\" height=\"50\"/>");
            assets.write("banner/test.svg",
                         "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"40\" height=\"30\"/>");
        }
        start(1280, 720);
        load([&] {
            auto* scene = object("Controller")->addComponent<MScene>();
            scene->debugBanner = true;
            scene->debugGameArea = true;
        });
        driver->frames(1);
        const auto& draws = eng::drawing::lastGuiDraws();
        // Stops the test on a wrong count, so the indexing below stays within the list.
        ASSERT_EQ(draws.size(), c.draws) << c.files;
        if (c.files) {
            EXPECT_EQ(draws[0].texturePath, "banner/banner");
            // The 320 by 50 picture is scaled by 2.25 to 720 by 112.5 and centred: (1280 - 720) /
            // 2 = 280. It fills y from 607.5 to 720.
            EXPECT_EQ(draws[0].rect, (eng::Rect{280, 607.5f, 720, 112.5f}));
            EXPECT_EQ(draws[1].texturePath, "banner/test");
            // The area ends at 607.5, where the banner begins. Its width of 960 equals 720 * 4 /
            // 3, the picture's 40 to 30 shape at full screen height, centred at (1280 - 960) / 2 =
            // 160.
            EXPECT_EQ(draws[1].rect, (eng::Rect{160, 0, 960, 607.5f}));
        }
        driver.reset();
        resetGameState();
        // The asset folder outlives a case, so the pictures must go or the case without files
        // would still find them.
        std::filesystem::remove_all(assets.path() / "banner");
    }
}

// Each object stands for one rule. Back and Deco both carry an MSprite, but Back is the
// controller's background and gets its own layer. Plain has a renderer and no game component, so
// it keeps Default.
TEST_F(SceneTest, DistribToLayerSpreadsTheRenderers) {
    start();
    MScene* scene = nullptr;
    load([&] {
        eng::GameObject* back = object("Back", 10, 5);
        back->addComponent<MSprite>();
        object("Deco", 1, 1)->addComponent<MSprite>();
        object("PlayBtn", 1, 1)->addComponent<MButton>();
        eng::GameObject* title = object("Title");
        title->addComponent<eng::TextMesh>()->text = "Hi";
        title->addComponent<MLabel>();
        object("Plain", 1, 1);
        object("Popup", 4, 3)->addComponent<PopupScene>();
        eng::GameObject* hidden = object("Hidden", 1, 1);
        hidden->addComponent<MSprite>();
        // An active MSprite like this would move to main, as Deco does; the check at the end shows
        // that inactive objects are passed over.
        hidden->setActive(false);
        scene = object("Controller")->addComponent<MScene>();
        scene->back = back;
    });
    scene->distribToLayer();
    const std::pair<const char*, const char*> cases[] = {{"Back", "back"},     {"Deco", "main"},
                                                         {"PlayBtn", "ui"},    {"Title", "ui"},
                                                         {"Plain", "Default"}, {"Popup", "popup"}};
    // Asking for the base class RenderComponent finds the sprite renderers as well as the text of
    // Title, so one loop serves all cases.
    for (auto [name, layer] : cases)
        EXPECT_EQ(driver->engine().find(name)->getComponent<eng::RenderComponent>()->sortingLayerName(),
                  layer)
            << name;
    eng::GameObject* hidden = nullptr;
    // The search by name skips inactive objects, so this one has to be picked out of the full
    // list.
    for (eng::GameObject* o : driver->engine().allObjects())
        if (o->name() == "Hidden") hidden = o;
    ASSERT_NE(hidden, nullptr);
    EXPECT_EQ(hidden->getComponent<eng::RenderComponent>()->sortingLayerName(), "Default");
}

TEST_F(SceneTest, GettersFindComponentsByObjectName) {
    start();
    MScene* scene = nullptr;
    load([&] {
        object("PlayBtn", 1, 1)->addComponent<MButton>();
        eng::GameObject* title = object("Title");
        title->addComponent<eng::TextMesh>();
        title->addComponent<MLabel>();
        object("UpSnd")->addComponent<MSound>();
        object("MusicSlider", 1, 1)->addComponent<MSlider>();
        object("Off", 1, 1)->addComponent<MButton>()->gameObject().setActive(false);
        scene = object("Controller")->addComponent<MScene>();
    });
    EXPECT_NE(scene->getButton("PlayBtn"), nullptr);
    EXPECT_NE(scene->getLabel("Title"), nullptr);
    EXPECT_NE(scene->getSound("UpSnd"), nullptr);
    EXPECT_NE(scene->getSlider("MusicSlider"), nullptr);
    // A slider is also an MSprite, so the sprite getter returns the very same component.
    EXPECT_EQ(scene->getSprite("MusicSlider"), scene->getSlider("MusicSlider"));
    EXPECT_EQ(scene->getButton("Title"), nullptr); // no such component there
    EXPECT_EQ(scene->getButton("Off"), nullptr);   // inactive objects are not found
    EXPECT_EQ(scene->getButton("Nowhere"), nullptr);
}

} // namespace
