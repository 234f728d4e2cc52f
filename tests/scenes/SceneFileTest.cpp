/*
 * Writes scene files as JSON text into the test's asset folder, loads them through the engine and
 * compares the resulting components with the text. Component types are looked up by name, so the
 * registration calls come before the load. The first test loads one large scene and expects an
 * empty log, then reads back enum names, references, lists and plain values. The second loads a
 * file with a bad enum name and expects a logged error with the field left at NONE.
 */
#include "platform/scene/Builtins.h"
#include "platform/scene/Physics.h"
#include "scenes/SceneRegistration.h"
#include "scenes/Test.h"
#include "ui/LabelUpUi.h"
#include "ui/MAnimatedSprite.h"
#include "ui/MLevelButton.h"
#include "ui/MSlider.h"
#include "ui/MSortingLayer.h"
#include "ui/UiFixture.h"
#include "ui/UiRegistration.h"

namespace {

// Every registered class and field, as a scene file writes them.
const char* kScene = R"({"version": 1, "objects": [
 {"name": "Main Camera", "position": [0, 0, -10], "components": [{"type": "Camera", "orthographicSize": 3.6}]},
 {"name": "Back", "components": [{"type": "SpriteRenderer", "sprite": "img/box_1000x500"}, {"type": "MSprite"}]},
 {"name": "PlayBtn", "components": [{"type": "SpriteRenderer", "sprite": "img/box_100x50"}, {"type": "BoxCollider2D"},
   {"type": "MButton", "aligment": "TOP_RIGHT", "aligmentPadding": [-20, -10]}]},
 {"name": "SoundSlider", "position": [0, -2, 0],
  "components": [{"type": "SpriteRenderer", "sprite": "img/box_300x40"}, {"type": "BoxCollider2D"},
   {"type": "MSlider", "DefaultValue": 0.5, "fill": {"ref": "Fill"}, "point": {"ref": "Knob"}}],
  "children": [{"name": "Fill", "components": [{"type": "SpriteRenderer", "sprite": "img/box_300x40"}]},
               {"name": "Knob", "components": [{"type": "SpriteRenderer", "sprite": "img/box_100x50"}]}]},
 {"name": "Level1Btn", "position": [3, 0, 0],
  "components": [{"type": "SpriteRenderer", "sprite": "img/box_100x50"}, {"type": "BoxCollider2D"},
   {"type": "MLevelButton", "stars": [{"ref": "S1"}, {"ref": "S2"}], "collider": {"ref": "Level1Btn"}}],
  "children": [{"name": "S1", "components": [{"type": "MStar", "enabled": true, "fullstar": {"ref": "F1"}}],
                "children": [{"name": "F1", "components": [{"type": "SpriteRenderer", "sprite": "img/box_100x50"}]}]},
               {"name": "S2", "components": [{"type": "MStar"}]}]},
 {"name": "Title", "components": [{"type": "TextMesh", "text": "Hi"},
   {"type": "LabelUpUi", "order": 5, "layer": 2, "VocabuloryTextKey": "title", "aligment": "TOP_LEFT"}]},
 {"name": "Caption", "components": [{"type": "TextMesh", "text": "x"}, {"type": "MLabel"}]},
 {"name": "Anim", "components": [{"type": "SpriteRenderer"}, {"type": "MAnimatedSprite",
   "frames": ["img/box_100x50", "img/box_300x40"], "fps": 8, "firstFrame": 1, "lastFrame": 2,
   "framesSequence": [2, 1], "once": true}]},
 {"name": "Sorter", "components": [{"type": "SpriteRenderer"}, {"type": "MSortingLayer", "layerID": 4, "orderInLayer": 7}]},
 {"name": "Panel", "components": [{"type": "SpriteRenderer"}, {"type": "MUIComponent", "aligment": "BOTTOM_CENTER"}]},
 {"name": "Controller", "components": [{"type": "Test", "back": {"ref": "Back"}, "debugBanner": true}]}
]})";

class SceneFileTest : public UiFixture {};

TEST_F(SceneFileTest, EveryComponentLoadsWithItsFields) {
    start(1280, 720);
    // The scene mixes engine parts such as Camera and SpriteRenderer with widgets and the Test
    // controller, so all three registrations are needed before a file can name these types.
    eng::registerBuiltinComponents();
    registerUiComponents();
    registerSceneComponents();
    // Sizes are given in world units at 100 pixels each: 10 by 5 becomes img/box_1000x500, and the
    // next two become img/box_100x50 and img/box_300x40, the names the scene text uses.
    picture(10, 5);
    picture(1, 0.5f);
    picture(3, 0.4f);
    assets.write("scenes/test/Layout.json", kScene);
    // Must be created before the load, so that complaints about unknown types, fields or
    // references are caught as well as those from the first frame.
    eng::log::Capture cap;
    ASSERT_TRUE(driver->load("test/Layout"));
    driver->frames(1);
    // Each captured line is a failure of its own, whatever its level, and the test goes on, so one
    // run shows all complaints together.
    for (const eng::LogLine& l : cap.lines())
        ADD_FAILURE() << l.text;
    eng::Engine& e = driver->engine();

    auto* play = e.find("PlayBtn")->getComponent<MButton>();
    ASSERT_NE(play, nullptr);
    EXPECT_EQ(play->aligment, MUIComponent::TOP_RIGHT);
    EXPECT_EQ(play->aligmentPadding, (eng::Vec2{-20, -10}));

    auto* slider = e.find("SoundSlider")->getComponent<MSlider>();
    ASSERT_NE(slider, nullptr);
    EXPECT_FLOAT_EQ(slider->DefaultValue, 0.5f);
    // A reference names an object, and the field's type decides what is stored: here the
    // SpriteRenderer on Fill, while fields such as fullstar and back receive the object itself.
    EXPECT_EQ(slider->fill, e.find("Fill")->getComponent<eng::SpriteRenderer>());
    EXPECT_EQ(slider->point, e.find("Knob")->getComponent<eng::SpriteRenderer>());
    EXPECT_FLOAT_EQ(slider->value(), 0.5f); // initialised at start-up

    auto* level = e.find("Level1Btn")->getComponent<MLevelButton>();
    ASSERT_NE(level, nullptr);
    ASSERT_EQ(level->stars.size(), 2u);
    EXPECT_EQ(level->stars[0], e.find("S1")->getComponent<MStar>());
    EXPECT_TRUE(level->stars[0]->enabled);
    EXPECT_EQ(level->stars[0]->fullstar, e.find("F1"));
    // S2 leaves out the enabled field in the file, so this checks the default, whereas S1 sets it
    // to true.
    EXPECT_FALSE(level->stars[1]->enabled);
    // The reference points back at the object that holds the component, so an object can be named
    // from within its own description.
    EXPECT_EQ(level->collider, e.find("Level1Btn")->getComponent<eng::BoxCollider2D>());

    auto* title = e.find("Title")->getComponent<LabelUpUi>();
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->order, 5);
    EXPECT_EQ(title->layer, 2);
    EXPECT_EQ(title->VocabuloryTextKey, "title");
    EXPECT_EQ(title->text(), "title"); // no table: the key itself
    EXPECT_NE(e.find("Caption")->getComponent<MLabel>(), nullptr);

    auto* anim = e.find("Anim")->getComponent<MAnimatedSprite>();
    ASSERT_NE(anim, nullptr);
    EXPECT_EQ(anim->frames.size(), 2u);
    EXPECT_FLOAT_EQ(anim->fps, 8);
    EXPECT_EQ(anim->firstFrame, 1);
    EXPECT_EQ(anim->lastFrame, 2);
    // The list keeps the order of the file, 2 before 1; loading neither sorts nor shifts the
    // numbers.
    EXPECT_EQ(anim->framesSequence, (std::vector<int>{2, 1}));
    EXPECT_TRUE(anim->once);

    auto* sorter = e.find("Sorter")->getComponent<MSortingLayer>();
    ASSERT_NE(sorter, nullptr);
    // The file gives the number 4 as layerID, and the component turns it into the layer name that
    // is checked here.
    EXPECT_EQ(sorter->layerNameByID, "popup");
    EXPECT_EQ(sorter->orderInLayer, 7);

    EXPECT_EQ(e.find("Panel")->getComponent<MUIComponent>()->aligment, MUIComponent::BOTTOM_CENTER);

    // The leading colons are needed: inside a test body plain Test means the GoogleTest base
    // class, not the game's controller.
    auto* controller = e.find("Controller")->getComponent<::Test>();
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(controller->back, e.find("Back"));
    EXPECT_TRUE(controller->debugBanner);
    EXPECT_FALSE(controller->debugGameArea);
    // This value is not in the file; the controller takes it from the running screen at start-up.
    EXPECT_EQ(controller->screenSize, (eng::Vec2{1280, 720}));
    // The view is 2 * 3.6 = 7.2 units high and 12.8 wide. A 10 by 5 picture needs 1.28 to cover
    // the width and 1.44 to cover the height, and the larger factor wins.
    EXPECT_NEAR(e.find("Back")->getComponent<MSprite>()->scaleX(), 1.44f, 1e-5f);
}

// A bad enum name must not stop the rest of the scene from loading: the object and its component
// still exist afterwards, and the error quotes the offending word.
TEST_F(SceneFileTest, AnUnknownAlignmentNameIsReported) {
    start(1280, 720);
    registerUiComponents();
    assets.write("scenes/test/Bad.json", R"({"version": 1, "objects": [
        {"name": "X", "components": [{"type": "MUIComponent", "aligment": "MIDDLE"}]}]})");
    // The name is checked while the file is being read, so the capture has to be in place before
    // the load.
    eng::log::Capture cap;
    driver->load("test/Bad");
    EXPECT_TRUE(cap.contains("MIDDLE", eng::LogLevel::Error));
    EXPECT_EQ(driver->engine().find("X")->getComponent<MUIComponent>()->aligment, MUIComponent::NONE);
}

} // namespace
