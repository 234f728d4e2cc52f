#include "ScreenFixture.h"
#include "data/Languages.h"
#include "platform/scene/Overlay.h"
#include "platform/scene/Physics.h"
#include "scenes/MFinishLvl.h"
#include "support/BuildSpeed.h"
#include "support/Layout.h"
#include "ui/MButton.h"
#include "ui/MLabel.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <optional>
#include <regex>
#include <string>
#include <vector>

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
        MPopup* p = o ? o->getComponent<MPopup>() : nullptr;
        // Measured once it has come in (its bounce is tested on its own).
        if (p) driver->until([p] { return p->entrance() == 1.f; }, 60);
        return p;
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

// A popup comes in with a bounce while it holds the game: from a share of its size, a little over
// its size and back, on the frame clock; resumed, it is gone at once (the game runs in that frame)
// and a picture of it shrinks and fades in game time.
TEST_F(PopupsTest, APopupBouncesInWhileItHoldsTheGameAndShrinksAway) {
    startHost();
    eng::Engine& e = driver->engine();
    eng::GameObject* o = e.instantiate(*e.loadTemplate("templates/popup_pause"));
    MPopup* popup = o->getComponent<MPopup>();
    ASSERT_TRUE(popup);
    driver->frames(1);
    EXPECT_EQ(e.timeScale(), 0.f);
    const float settled = [&] {
        // The size it settles at: its fit's, the entrance's share taken out.
        return o->transform().localScale().x / popup->entrance();
    }();
    EXPECT_LT(popup->entrance(), 0.9f);
    float most = 0;
    for (int f = 0; f < 30; ++f) {
        driver->frames(1);
        most = std::max(most, popup->entrance());
    }
    EXPECT_GT(most, 1.02f) << "a slight overshoot";
    EXPECT_LT(most, 1.2f);
    EXPECT_EQ(popup->entrance(), 1.f);
    EXPECT_FLOAT_EQ(o->transform().localScale().x, settled);
    popup->close();
    driver->frames(1);
    EXPECT_FALSE(MPopup::shown());
    EXPECT_EQ(e.timeScale(), 1.f);
    eng::GameObject* ghost = e.find("PopupOut");
    ASSERT_TRUE(ghost);
    EXPECT_TRUE(ghost->getComponentsInChildren<eng::Collider2D>().empty()) << "nothing of it takes a touch";
    driver->frames(static_cast<int>(MPopup::kExitSeconds * 60) + 3);
    EXPECT_EQ(e.find("PopupOut"), nullptr);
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

// The cream inner area of a panel picture as fractions of the picture (y down from its top),
// read from its SVG: the inside of the stroke of the cream rectangle.
struct Inner {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};
std::optional<Inner> innerArea(const std::string& sprite) {
    std::ifstream in(std::string(GAME_ASSETS_DIR) + "/" + sprite + ".svg");
    const std::string svg((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto number = [](const std::string& tag, const char* attr) {
        std::smatch m;
        const std::regex re(std::string("\\s") + attr + "=\"([0-9.]+)\"");
        return std::regex_search(tag, m, re) ? std::stof(m[1]) : -1.f;
    };
    std::smatch root, rect;
    if (!std::regex_search(svg, root, std::regex("<svg[^>]*>")) ||
        !std::regex_search(svg, rect, std::regex("<rect[^>]*fill=\"#FFF6E5\"[^>]*>")))
        return std::nullopt;
    const float w = number(root[0], "width"), h = number(root[0], "height");
    const float x = number(rect[0], "x"), y = number(rect[0], "y");
    const float rw = number(rect[0], "width"), rh = number(rect[0], "height");
    const float half = std::max(0.f, number(rect[0], "stroke-width")) / 2;
    if (w <= 0 || h <= 0 || x < 0 || y < 0 || rw <= 0 || rh <= 0) return std::nullopt;
    return Inner{(x + half) / w, (y + half) / h, (x + rw - half) / w, (y + rh - half) / h};
}

// What a child can tap on a popup stays on its panel's inner area with a clear margin from its
// border, clear of the others and of the picture, on the screen and above the strip along the
// bottom edge where a palm rests; the picture and the label (in every language) fit above the
// buttons, and the panel with the trophy on top stays whole on the screen, at every shape.
TEST_F(PopupsTest, EveryButtonLiesOnThePanelClearOfTheOthersAndThePicture) {
    auto box = [](const eng::GameObject* o) { return o->getComponent<eng::RenderComponent>()->bounds(); };
    auto overlap = [](const eng::Bounds& a, const eng::Bounds& b) {
        return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
    };
    // Of the panel's height, between a button and the inner border.
    constexpr float kMargin = 0.03f;
    constexpr float kEps = 1e-4f;
    const char* const popups[] = {"popup_pause", "popup_finishlvl", "popup_finish"};
    for (size_t si = 0; si < std::size(testsupport::layout::kShapes); ++si)
        for (size_t pi = 0; pi < std::size(popups); ++pi)
            for (size_t li = 0; li < data::languages().size(); ++li) {
                // The slow build takes a third: each popup in every language at some shapes, and
                // every language at every shape in one of the popups.
                if (!testsupport::runsHere(li, si + pi)) continue;
                const testsupport::layout::Shape c = testsupport::layout::kShapes[si];
                const char* name = popups[pi];
                const data::Language& l = data::languages()[li];
                SCOPED_TRACE(testsupport::layout::nameOf(c) + " " + name + " " + std::string(l.code));
                startHost(c.w, c.h);
                MApplication::instance().chooseLanguage(std::string(l.code));
                MPopup* popup = open(name);
                ASSERT_TRUE(popup && popup->menuBtn && popup->replayBtn && popup->resumeBtn);
                auto* panelPicture = popup->gameObject().getComponent<eng::SpriteRenderer>();
                ASSERT_TRUE(panelPicture);
                const std::optional<Inner> f = innerArea(panelPicture->sprite().path);
                ASSERT_TRUE(f) << "no cream inner area in " << panelPicture->sprite().path;
                const eng::Bounds panel = box(&popup->gameObject());
                const eng::Vec3 ps = panel.size();
                const eng::Bounds inner{{panel.min.x + f->x0 * ps.x, panel.max.y - f->y1 * ps.y, 0},
                                        {panel.min.x + f->x1 * ps.x, panel.max.y - f->y0 * ps.y, 0}};
                const float margin = kMargin * ps.y;
                const eng::Rect v = eng::cameraView();
                EXPECT_GE(panel.min.x, v.x - kEps) << "the panel is cut at the left";
                EXPECT_LE(panel.max.x, v.xMax() + kEps) << "the panel is cut at the right";
                EXPECT_GE(panel.min.y, v.y - kEps) << "the panel is cut at the bottom";
                EXPECT_LE(panel.max.y, v.yMax() + kEps) << "the trophy is cut at the top";
                const float palm = v.y + v.height * 0.04f;
                std::vector<const eng::GameObject*> taps = {&popup->menuBtn->gameObject(),
                                                            &popup->replayBtn->gameObject(),
                                                            &popup->resumeBtn->gameObject()};
                const auto* lvl = dynamic_cast<MFinishLvl*>(popup);
                float buttonsTop = -1e9f;
                for (size_t i = 0; i < taps.size(); ++i) {
                    const eng::Bounds b = box(taps[i]);
                    const std::string n = taps[i]->name();
                    buttonsTop = std::max(buttonsTop, b.max.y);
                    EXPECT_GE(b.min.x - inner.min.x, margin) << n << " crowds the inner border's left";
                    EXPECT_GE(inner.max.x - b.max.x, margin) << n << " crowds the inner border's right";
                    EXPECT_GE(b.min.y - inner.min.y, margin) << n << " runs into the inner border's bottom";
                    EXPECT_GE(inner.max.y - b.max.y, margin) << n << " runs into the inner border's top";
                    EXPECT_GT(b.min.y, palm) << n;
                    for (size_t j = i + 1; j < taps.size(); ++j)
                        EXPECT_FALSE(overlap(b, box(taps[j]))) << n << " and " << taps[j]->name();
                }
                // The picture stands on the inner area between the buttons and the label above it.
                float pictureTop = buttonsTop;
                if (lvl && lvl->BackLvl) {
                    const eng::Bounds p = box(lvl->BackLvl);
                    EXPECT_GE(p.min.y, buttonsTop) << "the picture reaches down among the buttons";
                    EXPECT_GE(p.min.x, inner.min.x);
                    EXPECT_LE(p.max.x, inner.max.x);
                    EXPECT_LE(p.max.y, inner.max.y);
                    pictureTop = p.max.y;
                }
                if (popup->label) {
                    driver->frames(1); // the label fits its text to the panel
                    // Its drawn letters, in screen pixels: the text's box holds a whole line's height.
                    namespace lay = testsupport::layout;
                    const lay::Box t = lay::inked(*popup->label->textMesh());
                    const lay::Box in = lay::screenBox("inner", inner);
                    const float below = lay::screenBox("", {0, pictureTop, 0}, {0, pictureTop, 0}).y0;
                    EXPECT_GE(t.y0, below - lay::kTol)
                        << "the label comes down on the picture or the buttons";
                    EXPECT_TRUE(lay::inside(t, in)) << t.str() << " leaves " << in.str();
                }
                TearDown();
                SetUp();
            }
}

} // namespace
