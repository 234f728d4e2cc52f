/*
 * Exercises MSprite inside a running headless game: rotation, world position against local scale,
 * group measuring, tint, alpha and picture source. A test builds objects with the fixture's
 * make(), which attaches a renderer only when both sizes are positive, then writes through the
 * sprite and reads back through the sprite, its transform or its renderer. Pictures are centred on
 * their object, so a 2-unit picture at the origin spans -1 to 1, and the expected widths follow
 * from that.
 */
#include "UiFixture.h"
#include "ui/MLabel.h"
#include "ui/MSprite.h"

#include <cmath>
#include <limits>

using eng::Color;

namespace {

// The base SetUp resets the game state first. start() then creates the driver, which make() and
// driver->engine() dereference, so a test body can build objects at once.
class SpriteTest : public UiFixture {
  protected:
    void SetUp() override {
        UiFixture::SetUp();
        start();
    }
};

TEST_F(SpriteTest, RotationReadsBackNormalised) {
    auto* s = make<MSprite>("S", 1, 1);
    // Reading back wraps into one turn from 0 up to but not including 360: -450 + 720 = 270, and
    // 360 itself reads as 0.
    const std::pair<float, float> cases[] = {{-90, 270}, {370, 10}, {360, 0}, {-450, 270}, {45, 45}};
    for (auto [written, read] : cases) {
        s->setRotation(written);
        EXPECT_NEAR(s->rotation(), read, 1e-3f) << written;
    }
}

TEST_F(SpriteTest, RotationWriteIsWorldUnderARotatedParent) {
    auto* parent = make<MSprite>("P", 1, 1);
    parent->setRotation(30);
    auto* child = make<MSprite>("C", 1, 1, {}, &parent->transform());
    child->setRotation(100);
    EXPECT_NEAR(child->rotation(), 100, 1e-3f);
    // The written angle is a world angle, so the local one is what remains after the parent's: 100
    // - 30 = 70.
    EXPECT_NEAR(child->transform().localRotation(), 70, 1e-3f);
}

TEST_F(SpriteTest, PositionIsWorldScaleIsLocal) {
    auto* parent = make<MSprite>("P", 1, 1, {3, 1, 0});
    parent->setScaleX(2);
    auto* child = make<MSprite>("C", 1, 1, {3, 1, 0}, &parent->transform());
    child->setX(1);
    child->setY(-2);
    EXPECT_FLOAT_EQ(child->x(), 1);
    EXPECT_FLOAT_EQ(child->y(), -2);
    EXPECT_FLOAT_EQ(child->transform().localPosition().x, -1); // (1 - 3) / 2
    child->setScaleX(1.5f);
    EXPECT_FLOAT_EQ(child->scaleX(), 1.5f);
    // Scale goes the other way from position: the written 1.5 stays local, and the parent's 2
    // multiplies it to 3 in the world.
    EXPECT_FLOAT_EQ(child->transform().lossyScale().x, 3);
    // The 1-unit picture at local scale 1.5 under a parent of 2 is 3 units wide in the world.
    EXPECT_NEAR(child->width_clear(), 3, 1e-4f);
}

TEST_F(SpriteTest, GroupWidthCountsActiveLabelChildrenOnly) {
    auto* button = make<MSprite>("Btn", 2, 1);
    eng::GameObject* labelObj = driver->engine().createObject("Label", &button->transform());
    auto* mesh = labelObj->addComponent<eng::TextMesh>();
    mesh->text = "PLAY";
    mesh->characterSize = 0.6f;
    mesh->anchor = eng::TextAnchor::MiddleLeft;
    labelObj->addComponent<MLabel>();
    labelObj->transform().setPosition({0.8f, 0, 0});
    // Read after the label is placed, because the expected width below uses this edge in world
    // units.
    const float textRight = mesh->bounds().max.x;
    ASSERT_GT(textRight, 1.f) << "the label must stick out to the right for this case";

    EXPECT_NEAR(button->width_clear(), 2, 1e-4f);
    EXPECT_NEAR(button->width(), textRight + 1, 1e-4f); // from the button's left edge at -1
    EXPECT_NEAR(button->height_clear(), 1, 1e-4f);

    // With the label inactive the group shrinks back to the button's own picture.
    labelObj->setActive(false);
    EXPECT_NEAR(button->width(), 2, 1e-4f);
}

// The child has a renderer but neither MSprite nor MLabel. Its picture spans 2.5 to 3.5, so
// counting it would give a width of 4.5 instead of 2.
TEST_F(SpriteTest, DecorationWithoutComponentDoesNotWiden) {
    auto* button = make<MSprite>("Btn", 2, 1);
    eng::GameObject* deco = driver->engine().createObject("Deco", &button->transform());
    deco->addComponent<eng::SpriteRenderer>()->setSprite(picture(1, 1));
    deco->transform().setPosition({3, 0, 0});
    EXPECT_NEAR(button->width(), 2, 1e-4f);
}

TEST_F(SpriteTest, NothingRenderingMeasuresNegativeInfinity) {
    // A size of 0 makes make() skip the renderer, so neither the parent nor its child has anything
    // to measure.
    auto* s = make<MSprite>("Empty", 0, 0);
    make<MSprite>("EmptyChild", 0, 0, {}, &s->transform());
    const float ninf = -std::numeric_limits<float>::infinity();
    EXPECT_EQ(s->width(), ninf);
    EXPECT_EQ(s->width_clear(), ninf);
    EXPECT_EQ(s->height(), ninf);
    EXPECT_EQ(s->height_clear(), ninf);
}

TEST_F(SpriteTest, ClearMeasureWithoutOwnRendererFallsBackToChildren) {
    auto* s = make<MSprite>("Group", 0, 0);
    make<MSprite>("A", 1, 2, {-1, 0, 0}, &s->transform());
    make<MSprite>("B", 1, 1, {2, 0, 0}, &s->transform());
    EXPECT_NEAR(s->width_clear(), 4, 1e-4f); // -1.5 .. 2.5
    // A covers -1 to 1 vertically and B just -0.5 to 0.5, so their union is 2 high.
    EXPECT_NEAR(s->height_clear(), 2, 1e-4f);
}

TEST_F(SpriteTest, AlphaAndColorAreIndependent) {
    auto* s = make<MSprite>("S", 1, 1);
    auto* sr = s->spriteRenderer();
    // Alpha lands in the renderer's material colour and the tint in its own colour field. Hence
    // setting alpha leaves the tint white, and the opaque red written below leaves alpha at 0.5.
    s->setAlpha(0.5f);
    EXPECT_FLOAT_EQ(s->alpha(), 0.5f);
    EXPECT_EQ(sr->color, Color::white());
    EXPECT_EQ(s->color(), Color{});

    s->setColor({1, 0, 0, 1});
    EXPECT_EQ(sr->color, (Color{1, 0, 0, 1}));
    EXPECT_FLOAT_EQ(sr->materialColor.a, 0.5f);
    EXPECT_FLOAT_EQ(s->alpha(), 0.5f);
}

TEST_F(SpriteTest, ColorAndSrcReadBeforeWriteAreEmpty) {
    auto* s = make<MSprite>("S", 1, 1);
    EXPECT_EQ(s->color(), Color{});
    EXPECT_EQ(s->src(), "");
    EXPECT_EQ(s->spriteRenderer()->color, Color::white()); // the renderer keeps its own tint

    // Called for its side effect of writing the file, which has to exist before setSrc names it.
    picture(2, 1); // makes img/box_200x100
    s->setSrc("img/box_200x100");
    EXPECT_EQ(s->src(), "img/box_200x100");
    EXPECT_NEAR(s->width_clear(), 2, 1e-4f);

    // A path that loads nothing is still remembered by src(), while the renderer loses its
    // previous sprite.
    s->setSrc("img/nothing_here");
    EXPECT_EQ(s->src(), "img/nothing_here");
    EXPECT_FALSE(s->spriteRenderer()->sprite());
}

TEST_F(SpriteTest, MissingRendererIsReportedAndIgnored) {
    auto* s = make<MSprite>("Bare", 0, 0);
    // Capturing starts after the sprite is made, so the count of three covers the three writes
    // below, one error for each. Colour and source are still stored and read back without a
    // renderer.
    eng::log::Capture cap;
    s->setAlpha(0.3f);
    s->setColor({1, 1, 0, 1});
    s->setSrc("img/whatever");
    EXPECT_EQ(cap.count(eng::LogLevel::Error), 3);
    EXPECT_EQ(s->color(), (Color{1, 1, 0, 1}));
    EXPECT_EQ(s->src(), "img/whatever");
}

} // namespace
