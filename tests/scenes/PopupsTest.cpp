#include "ScreenFixture.h"
#include "platform/scene/Overlay.h"
#include "platform/scene/Physics.h"
#include "scenes/MFinishLvl.h"
#include "ui/MButton.h"
#include "ui/MLabel.h"

namespace {

// A stand-in for the game: a camera, the button sounds, a screen text like the game's day
// counter, a button of its own, and a probe that records the time scale of every frame in which
// a popup is up.
class PopupsTest : public ScreenFixture {
  protected:
    void startHost(int w = 1280, int h = 720) {
        start(w, h, {"Menu", "Game", "Levels"});
        driver->engine().registerSceneBuilder("Host", [] {
            eng::Engine& e = eng::Engine::instance();
            camera();
            e.instantiate(*e.loadTemplate("templates/sounds"));
            e.createObject("DayText")->addComponent<eng::UIText>()->text = "Day: 1";
            eng::GameObject* b = e.createObject("HostBtn");
            b->transform().setPosition({4, -2.5f, 0});
            b->addComponent<eng::SpriteRenderer>()->setSprite(eng::SpriteRef::load("img/ui/btn_play"));
            b->addComponent<eng::BoxCollider2D>();
            b->addComponent<MButton>();
        });
        ASSERT_TRUE(driver->load("Host"));
        on<MButton>("HostBtn")->onDown = [this](MButton&) { ++hostPresses; };
        probe([this] {
            if (MPopup::shown()) scales.push_back(driver->engine().timeScale());
        });
    }
    MPopup* open(const std::string& templateName) {
        eng::Engine& e = driver->engine();
        eng::GameObject* o = e.instantiate(*e.loadTemplate("templates/" + templateName));
        driver->frames(1);
        return o ? o->getComponent<MPopup>() : nullptr;
    }
    bool textShown() const {
        auto* t = on<eng::UIText>("DayText");
        return t && t->enabled();
    }

    std::vector<float> scales;
    int hostPresses = 0;
};

TEST_F(PopupsTest, EachButtonAndTheBackKeyEndThePopupAsItsKindWants) {
    enum class Act { Resume, Menu, Replay, Back };
    struct Case {
        const char* popup;
        Act act;
        const char* scene; // "Host": the popup closed and the game goes on
    } cases[] = {
        {"popup_pause", Act::Resume, "Host"},     {"popup_pause", Act::Back, "Host"},
        {"popup_pause", Act::Menu, "Menu"},       {"popup_pause", Act::Replay, "Game"},
        {"popup_finish", Act::Resume, "Levels"},  {"popup_finish", Act::Back, "Menu"},
        {"popup_finish", Act::Menu, "Menu"},      {"popup_finish", Act::Replay, "Game"},
        {"popup_finishlvl", Act::Resume, "Game"}, {"popup_finishlvl", Act::Back, "Menu"},
        {"popup_finishlvl", Act::Menu, "Menu"},   {"popup_finishlvl", Act::Replay, "Game"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.popup) + " -> " + c.scene + " act " +
                     std::to_string(static_cast<int>(c.act)));
        scales.clear();
        hostPresses = 0;
        startHost();
        MPopup* popup = open(c.popup);
        ASSERT_TRUE(popup);
        EXPECT_TRUE(MPopup::shown());
        EXPECT_EQ(driver->engine().timeScale(), 0.f);
        EXPECT_FALSE(textShown()); // the screen text would draw over the panel

        // The game stands still, and its own button under the popup does not react.
        const float held = driver->engine().time();
        tap("HostBtn");
        driver->frames(30);
        EXPECT_EQ(driver->engine().time(), held);
        EXPECT_EQ(hostPresses, 0);

        bool upPlayed = false;
        probe([&] { upPlayed = upPlayed || playing("UpSnd"); });
        switch (c.act) {
        case Act::Resume:
            tap("ResumeBtn");
            break;
        case Act::Menu:
            tap("MenuBtn");
            break;
        case Act::Replay:
            tap("ReplayBtn");
            break;
        case Act::Back:
            driver->back();
            break;
        }
        driver->frames(1);
        EXPECT_EQ(scene(), c.scene);
        EXPECT_EQ(upPlayed, c.act != Act::Back);
        EXPECT_FALSE(MPopup::shown());
        EXPECT_EQ(driver->engine().timeScale(), 1.f);
        ASSERT_FALSE(scales.empty());
        // Exactly 0 in every frame with the popup up; only the finish popup's resume sets 1 in
        // its own frame, before the load.
        const bool finishResume = std::string(c.popup) == "popup_finish" && c.act == Act::Resume;
        for (size_t i = 0; i + 1 < scales.size(); ++i)
            EXPECT_EQ(scales[i], 0.f) << "frame " << i;
        EXPECT_EQ(scales.back(), finishResume ? 1.f : 0.f);
        if (std::string(c.scene) == "Host") {
            EXPECT_EQ(driver->engine().findObjectOfType<MPopup>(), nullptr);
            EXPECT_TRUE(textShown());
            driver->frames(6);
            EXPECT_GT(driver->engine().time(), held);
        }
        TearDown();
        SetUp();
    }
}

TEST_F(PopupsTest, AfterTheBackKeyClosedThePauseAFreshOneOpens) {
    startHost();
    ASSERT_TRUE(open("popup_pause"));
    driver->back();
    driver->frames(1);
    EXPECT_FALSE(MPopup::shown());
    MPopup* again = open("popup_pause");
    ASSERT_TRUE(again);
    EXPECT_TRUE(MPopup::shown());
    EXPECT_EQ(driver->engine().timeScale(), 0.f);
    EXPECT_EQ(driver->engine().findObjectsOfType<MPopup>().size(), 1u);
}

TEST_F(PopupsTest, LabelsShowTheirTextInTheCurrentLanguage) {
    struct Case {
        const char* language;
        const char* popup;
        const char* text;
    } cases[] = {
        {"English", "popup_pause", "Pause"},
        {"Russian", "popup_pause", "Пауза"},
        {"Korean", "popup_pause", "잠깐 쉬기"},
        {"English", "popup_finishlvl", "All better!"},
        {"German", "popup_finishlvl", "Alle wieder gesund!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + c.popup);
        systemLanguage = c.language;
        startHost();
        MPopup* popup = open(c.popup);
        ASSERT_TRUE(popup && popup->label);
        EXPECT_EQ(popup->label->text(), c.text);
        TearDown();
        SetUp();
    }
}

// Wherever the camera looks, and whatever the shape of the screen: the panel sits on the middle of
// the view and the dimmed background covers all of it, also when the view moves while it is up.
TEST_F(PopupsTest, ThePanelSitsOnTheViewsMiddleAndTheBackgroundCoversItAfterAPan) {
    struct Case {
        int w, h;
    } const shapes[] = {{1280, 720}, {720, 1280}, {2400, 1080}, {1024, 768}};
    for (const Case c : shapes)
        for (const char* name : {"popup_pause", "popup_finishlvl", "popup_finish"}) {
            SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " " + name);
            startHost(c.w, c.h);
            eng::Camera* cam = eng::Camera::main();
            ASSERT_NE(cam, nullptr);
            cam->transform().setPosition({3, -2, -10});
            MPopup* popup = open(name);
            ASSERT_TRUE(popup && popup->back);
            for (const eng::Vec3 at : {eng::Vec3{3, -2, -10}, eng::Vec3{-4.5f, 1.5f, -10}}) {
                cam->transform().setPosition(at);
                driver->frames(1);
                const eng::Rect v = eng::cameraView();
                const eng::Vec3 p = popup->transform().position();
                EXPECT_NEAR(p.x, at.x, 1e-4f);
                EXPECT_NEAR(p.y, at.y, 1e-4f);
                const eng::Bounds b = popup->back->getComponent<eng::RenderComponent>()->bounds();
                EXPECT_LE(b.min.x, v.x + 1e-3f);
                EXPECT_LE(b.min.y, v.y + 1e-3f);
                EXPECT_GE(b.max.x, v.xMax() - 1e-3f);
                EXPECT_GE(b.max.y, v.yMax() - 1e-3f);
            }
            TearDown();
            SetUp();
        }
}

// A long text shrinks to the room the panel has; a short one keeps the size it was drawn with.
TEST_F(PopupsTest, TheLabelShrinksToFitThePanel) {
    startHost();
    MPopup* popup = open("popup_finish");
    ASSERT_TRUE(popup && popup->label && popup->labelWidth > 0);
    eng::TextMesh* t = popup->label->textMesh();
    const float design = t->characterSize;
    popup->label->setText("Hi!");
    driver->frames(1);
    EXPECT_FLOAT_EQ(t->characterSize, design);
    popup->label->setText("A text far too long for any panel of this little popup window");
    driver->frames(1);
    EXPECT_LT(t->characterSize, design);
    EXPECT_LE(t->bounds().size().x, popup->labelWidth * 1.001f);
}

// What a child can tap on a popup stays on its panel, clear of the others and of the picture, on
// the screen and above the strip along the bottom edge where a palm rests, at every shape.
TEST_F(PopupsTest, EveryButtonLiesOnThePanelClearOfTheOthersAndThePicture) {
    auto box = [](const eng::GameObject* o) { return o->getComponent<eng::RenderComponent>()->bounds(); };
    auto overlap = [](const eng::Bounds& a, const eng::Bounds& b) {
        return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
    };
    struct Shape {
        int w, h;
    } const shapes[] = {{1024, 768}, {1280, 720}, {2340, 1080}, {2520, 1080}, {720, 1280}};
    for (const Shape c : shapes)
        for (const char* name : {"popup_pause", "popup_finishlvl", "popup_finish"}) {
            SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " " + name);
            startHost(c.w, c.h);
            MPopup* popup = open(name);
            ASSERT_TRUE(popup && popup->menuBtn && popup->replayBtn && popup->resumeBtn);
            const eng::Bounds panel = box(&popup->gameObject());
            const eng::Rect v = eng::cameraView();
            const float palm = v.y + v.height * 0.04f;
            std::vector<const eng::GameObject*> taps = {&popup->menuBtn->gameObject(),
                                                        &popup->replayBtn->gameObject(),
                                                        &popup->resumeBtn->gameObject()};
            const auto* lvl = dynamic_cast<MFinishLvl*>(popup);
            for (size_t i = 0; i < taps.size(); ++i) {
                const eng::Bounds b = box(taps[i]);
                const std::string n = taps[i]->name();
                EXPECT_GE(b.min.x, panel.min.x) << n;
                EXPECT_LE(b.max.x, panel.max.x) << n;
                EXPECT_GE(b.min.y, panel.min.y) << n << " hangs below the panel";
                EXPECT_LE(b.max.y, panel.max.y) << n;
                EXPECT_GE(b.min.x, v.x) << n;
                EXPECT_LE(b.max.x, v.xMax()) << n;
                EXPECT_GT(b.min.y, palm) << n;
                for (size_t j = i + 1; j < taps.size(); ++j)
                    EXPECT_FALSE(overlap(b, box(taps[j]))) << n << " and " << taps[j]->name();
                if (lvl && lvl->BackLvl) {
                    EXPECT_FALSE(overlap(b, box(lvl->BackLvl))) << n;
                }
            }
            // The picture stays clear of the label above it.
            if (lvl && lvl->BackLvl && popup->label) {
                EXPECT_FALSE(overlap(box(lvl->BackLvl), popup->label->textMesh()->bounds()));
            }
            TearDown();
            SetUp();
        }
}

} // namespace
