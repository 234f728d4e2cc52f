/*
 * Sends touches through the test driver to buttons in a running scene and checks their callbacks,
 * scale, alpha and collider size. A button finds its collider and fits it during start-up, which
 * happens in the first driven frame; after that a press shrinks the picture, and a release
 * restores it and may click. The same frame loop carries the level button's stars, where a flag on
 * the star decides whether its full picture shows. Presses and releases are followed by a driven
 * frame before anything is checked.
 */
#include "UiFixture.h"
#include "platform/scene/Physics.h"
#include "ui/MButton.h"
#include "ui/MLevelButton.h"
#include "ui/MStar.h"

namespace {

class ButtonTest : public UiFixture {
  protected:
    void SetUp() override {
        UiFixture::SetUp();
        start();
    }
    // A 2 x 1 button with a box collider at `pos`, counting its callbacks, started.
    MButton* button(eng::Vec3 pos = {}) {
        auto* b = make<MButton>("PlayBtn", 2, 1, pos);
        // The collider goes on before the first frame, because that frame's start-up is where the
        // button picks it up and sizes it. Tests that need another collider or scale build their
        // button themselves.
        b->gameObject().addComponent<eng::BoxCollider2D>();
        b->onDown = [this](MButton&) { ++downs; };
        b->onClick = [this](MButton&) { ++clicks; };
        driver->frames(1);
        return b;
    }
    eng::Vec2 at(const MButton& b) const { return driver->screenOf(b.gameObject()); }
    int downs = 0, clicks = 0;
};

TEST_F(ButtonTest, PressShrinksReleaseRestoresClickOnlyOverTheButton) {
    struct Case {
        const char* name;
        // The distance in pixels from the button's centre. At 100 pixels per unit the 2 unit
        // button reaches 100 pixels to the side, but only 80 while shrunk to 0.8. A release at 90
        // is thus beside the picture and still inside the touch area, and it must click.
        eng::Vec2 releaseOffset;
        int clicks;
    } cases[] = {
        {"release over", {0, 0}, 1}, {"release beside", {400, 0}, 0}, {"release at its edge", {90, 0}, 1}};
    for (const Case& c : cases) {
        downs = clicks = 0;
        MButton* b = button();
        const eng::Vec2 p = at(*b);
        driver->press(p);
        driver->frames(1);
        EXPECT_EQ(downs, 1) << c.name;
        EXPECT_EQ(clicks, 0) << c.name;
        // The collider's own size grows to 2 / 0.8 = 2.5 meanwhile, which cancels the smaller
        // scale.
        EXPECT_FLOAT_EQ(b->scaleX(), 0.8f) << c.name;
        EXPECT_FLOAT_EQ(b->scaleY(), 0.8f) << c.name;
        // The touch area keeps its world size while the picture shrinks.
        EXPECT_NEAR(b->bc->size.x * b->transform().lossyScale().x, 2, 1e-4f) << c.name;

        driver->release(p + c.releaseOffset);
        driver->frames(1);
        EXPECT_EQ(downs, 1) << c.name;
        EXPECT_EQ(clicks, c.clicks) << c.name;
        EXPECT_FLOAT_EQ(b->scaleX(), 1) << c.name;
        EXPECT_NEAR(b->bc->size.x, 2, 1e-4f) << c.name;
        EXPECT_NEAR(b->bc->size.y, 1, 1e-4f) << c.name;
        driver->engine().destroyImmediate(b->gameObject());
    }
}

TEST_F(ButtonTest, ReleaseReturnsToTheScaleCapturedAtStart) {
    MButton* b = button();
    // The release writes back the scale stored at start-up rather than the one before the press,
    // so this 1.7 is lost with the first tap.
    b->setScaleX(1.7f); // changed by other code after start-up
    driver->tap(at(*b));
    EXPECT_FLOAT_EQ(b->scaleX(), 1);
    EXPECT_EQ(b->baseScale, (eng::Vec2{1, 1}));
}

TEST_F(ButtonTest, EnableAndVisibleGateRealTaps) {
    MButton* b = button();
    EXPECT_FALSE(b->visible()); // never written, although the button shows
    EXPECT_TRUE(b->enable());

    // The steps run in order on one button, and the two setters share alpha and clickability, so
    // the last write wins. Showing it again undoes the earlier disable, and enabling it undoes the
    // hiding, although visible() still reports false.
    struct Step {
        const char* what;
        // A pointer to a member function, so that one table can mix both setters.
        void (MButton::*set)(bool);
        bool value;
        float alpha;
        bool clickable;
    } steps[] = {
        {"enable false", &MButton::setEnable, false, 0.5f, false},
        {"visible true", &MButton::setVisible, true, 1.f, true},
        {"visible false", &MButton::setVisible, false, 0.f, false},
        {"enable true", &MButton::setEnable, true, 1.f, true},
    };
    for (const Step& s : steps) {
        (b->*s.set)(s.value);
        EXPECT_FLOAT_EQ(b->alpha(), s.alpha) << s.what;
        EXPECT_EQ(b->enable(), s.clickable) << s.what;
        // The counters belong to the fixture and would otherwise carry over from the step before.
        downs = clicks = 0;
        driver->tap(at(*b));
        EXPECT_EQ(downs, s.clickable ? 1 : 0) << s.what;
        EXPECT_EQ(clicks, s.clickable ? 1 : 0) << s.what;
    }
    EXPECT_FALSE(b->visible()); // the last visible write was false; enable does not touch it
}

TEST_F(ButtonTest, BoxColliderFitsTheGroupInLocalUnits) {
    eng::GameObject* parent = driver->engine().createObject("Panel");
    parent->transform().setLocalScale({2, 2, 1});
    auto* b = make<MButton>("Btn", 1, 0.5f, {}, &parent->transform()); // 2 x 1 in the world
    auto* box = b->gameObject().addComponent<eng::BoxCollider2D>();
    b->renderer()->setEnabled(false); // switched off in the scene
    driver->frames(1);
    EXPECT_EQ(b->bc, box);
    EXPECT_EQ(b->cc, nullptr);
    // The size is in the button's own units, which the parent's scale of 2 then doubles to the 2 x
    // 1 seen in the world. Writing the world size here would make the touch area twice as large.
    EXPECT_NEAR(box->size.x, 1, 1e-4f);
    EXPECT_NEAR(box->size.y, 0.5f, 1e-4f);
    EXPECT_TRUE(b->renderer()->enabled()); // always on after start-up
}

TEST_F(ButtonTest, BoxColliderCoversCountedChildren) {
    auto* b = make<MButton>("Btn", 2, 1);
    make<MSprite>("Badge", 1, 1, {1.5f, 0, 0}, &b->transform()); // reaches x = 2
    auto* box = b->gameObject().addComponent<eng::BoxCollider2D>();
    driver->frames(1);
    // The button spans x = -1 to 1 and the badge 1 to 2, so the box that covers both is 3 wide.
    EXPECT_NEAR(box->size.x, 3, 1e-4f);
}

TEST_F(ButtonTest, CircleRadiusIsHalfTheWorldWidthWhateverTheScale) {
    for (float scale : {1.f, 2.f, 0.5f}) {
        auto* b = make<MButton>("Round", 1, 1);
        // The scale is set before the first driven frame, so start-up already measures the scaled
        // width and captures this scale as the one to return to.
        b->setScaleX(scale);
        b->setScaleY(scale);
        auto* circle = b->gameObject().addComponent<eng::CircleCollider2D>();
        driver->frames(1);
        EXPECT_EQ(b->cc, circle);
        // For scale 2 the radius is 1. A press raises it to 1 / 0.8 = 1.25 to make up for the
        // shrinking, and the release brings back 1.
        EXPECT_NEAR(circle->radius, scale * 0.5f, 1e-4f) << scale;
        driver->press(at(*b));
        driver->frames(1);
        EXPECT_NEAR(circle->radius, scale * 0.5f / 0.8f, 1e-4f) << scale;
        driver->release(at(*b));
        driver->frames(1);
        EXPECT_NEAR(circle->radius, scale * 0.5f, 1e-4f) << scale;
        driver->engine().destroyImmediate(b->gameObject());
    }
}

TEST_F(ButtonTest, NoColliderNeverFires) {
    auto* b = make<MButton>("Bare", 2, 1);
    b->onDown = [this](MButton&) { ++downs; };
    driver->frames(1);
    driver->tap(at(*b));
    EXPECT_EQ(downs, 0);
    EXPECT_EQ(b->bc, nullptr);
    EXPECT_EQ(b->cc, nullptr);
}

class LevelButtonTest : public UiFixture {
  protected:
    void SetUp() override {
        UiFixture::SetUp();
        start();
    }
    // A level button with three stars; each star shows its frame and has a fullstar child.
    MLevelButton* levelButton() {
        auto* b = make<MLevelButton>("Level1Btn", 1, 1);
        b->gameObject().addComponent<eng::BoxCollider2D>();
        for (int i = 0; i < 3; ++i) {
            eng::GameObject* star =
                driver->engine().createObject("Star" + std::to_string(i), &b->transform());
            star->addComponent<eng::SpriteRenderer>()->setSprite(picture(0.3f, 0.3f));
            eng::GameObject* full = driver->engine().createObject("Full", &star->transform());
            full->addComponent<eng::SpriteRenderer>()->setSprite(picture(0.3f, 0.3f));
            auto* s = star->addComponent<MStar>();
            // The child is linked before the first frame, because the star switches the child's
            // renderer from then on.
            s->fullstar = full;
            b->stars[static_cast<size_t>(i)] = s;
        }
        return b;
    }
    static bool frameShown(const MStar& s) {
        return s.gameObject().getComponent<eng::RenderComponent>()->enabled();
    }
    static bool fullShown(const MStar& s) {
        return s.fullstar->getComponent<eng::RenderComponent>()->enabled();
    }
};

TEST_F(LevelButtonTest, StarsAreEarnedAndNeverCleared) {
    MLevelButton* b = levelButton();
    EXPECT_EQ(MLevelButton().stars.size(), 3u);
    // SetStars() switches stars on up to the given count and leaves the rest as they are, so the
    // later call with 0 takes nothing away. The frame after each call lets the stars pass their
    // flags on to their pictures.
    b->SetStars(2);
    driver->frames(1);
    b->SetStars(0);
    driver->frames(1);
    const bool earned[] = {true, true, false};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(b->stars[i]->enabled, earned[i]) << i;
        EXPECT_EQ(fullShown(*b->stars[i]), earned[i]) << i;
        EXPECT_TRUE(frameShown(*b->stars[i])) << i;
    }
}

TEST_F(LevelButtonTest, WithoutStarsTheFramesHideButEarnedStarsShow) {
    // Set before the stars run their first frame. Frame and full star have separate renderers, so
    // hiding the frame leaves the child's picture free to show.
    MApplication::instance().useStars = false;
    MLevelButton* b = levelButton();
    b->SetStars(1);
    driver->frames(1);
    const bool earned[] = {true, false, false};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_FALSE(frameShown(*b->stars[i])) << i;
        EXPECT_EQ(fullShown(*b->stars[i]), earned[i]) << i;
    }
}

TEST_F(LevelButtonTest, StarFollowsItsFlagEveryFrame) {
    auto* star = make<MStar>("Star", 0.3f, 0.3f);
    auto* full = driver->engine().createObject("Full", &star->transform());
    auto* fr = full->addComponent<eng::SpriteRenderer>();
    star->fullstar = full;
    // The child begins visible, so the first turn of the loop, with false, has to make a real
    // change.
    EXPECT_TRUE(fr->enabled());
    for (bool on : {false, true, false}) {
        star->enabled = on;
        driver->frames(1);
        EXPECT_EQ(fr->enabled(), on) << on;
    }
}

} // namespace
