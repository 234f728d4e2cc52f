/*
 * Places UI elements by anchor and compares the result with hand-computed screen pixels.
 * setAligment() moves the element in the world and may write a different type back to its aligment
 * field; the fixture class turns the new position into pixels through the main camera. Tests call
 * start() to set the screen size before they make an element, and the tables build a fresh element
 * for each row and destroy it before the next.
 */
#include "UiFixture.h"
#include "ui/MUIComponent.h"

namespace {

using A = MUIComponent::AligmentType;

class AlignmentTest : public UiFixture {
  protected:
    // The element's centre and edges in screen pixels, through the camera.
    eng::Vec2 toScreen(float x, float y) const {
        return eng::Camera::main()->worldToScreenPoint({x, y, 0}).xy();
    }
    eng::Vec2 centre(const MSprite& s) const { return toScreen(s.x(), s.y()); }
    // The element's position is its centre, so an edge lies half a size away. The other coordinate
    // is passed as 0 because it is dropped from the result.
    float rightEdge(const MSprite& s) const { return toScreen(s.x() + s.width_clear() / 2, 0).x; }
    float topEdge(const MSprite& s) const { return toScreen(0, s.y() + s.height_clear() / 2).y; }
    float bottomEdge(const MSprite& s) const { return toScreen(0, s.y() - s.height_clear() / 2).y; }
};

TEST_F(AlignmentTest, EveryAnchorOn1280x720WithAMargin) {
    start(1280, 720);
    // A 100 x 50 pixel element starting with its centre at (690, 330); margin (10, 20).
    // Game area (160, 0, 960, 607.5), banner reserve height 112.5.
    struct Case {
        // The margin is added with its sign on whichever side the anchor is, so a positive one
        // pushes a right-hand element outwards: x = 1280 - 50 + 10 = 1240. The bottom anchors
        // stand on the banner reserve: y = 112.5 + 25 + 20 = 157.5. The centre is that of the game
        // area: x = 160 + 960 / 2 + 10 = 650, y = 607.5 / 2 + 20 = 323.75. LEFT and RIGHT keep the
        // starting y of 330.
        A type;
        float cx, cy;
    } cases[] = {
        {A::LEFT, 60, 330},
        {A::RIGHT, 1240, 330},
        {A::BOTTOM, 690, 157.5f},
        {A::TOP, 690, 715},
        {A::CENTER, 650, 323.75f},
        {A::LEFT_CENTER, 60, 323.75f},
        {A::RIGHT_CENTER, 1240, 323.75f},
        {A::TOP_LEFT, 60, 715},
        {A::TOP_RIGHT, 1240, 715},
        {A::TOP_CENTER, 650, 715},
        {A::BOTTOM_LEFT, 60, 157.5f},
        {A::BOTTOM_RIGHT, 1240, 157.5f},
        {A::BOTTOM_CENTER, 650, 157.5f},
        {A::NONE, 690, 330},
    };
    for (const Case& c : cases) {
        auto* ui = make<MUIComponent>("Ui", 1, 0.5f, screenToWorld({690, 330}));
        ui->setAligment(c.type, {10, 20});
        const eng::Vec2 at = centre(*ui);
        EXPECT_NEAR(at.x, c.cx, 0.01f) << c.type;
        EXPECT_NEAR(at.y, c.cy, 0.01f) << c.type;
        EXPECT_EQ(ui->aligment, c.type);
        driver->engine().destroyImmediate(ui->gameObject());
    }
}

TEST_F(AlignmentTest, TopRightMarginScalesWithTheScreen) {
    start(1920, 1080); // scale factor 1.5
    // Margins are given in reference pixels: -20 becomes -20 * 1.5 = -30, so the right edge lands
    // at 1890, and -10 becomes -15, so the top lands at 1065.
    struct Case {
        eng::Vec2 margin;
        float right, top;
    } cases[] = {{{0, 0}, 1920, 1080}, {{-20, -10}, 1890, 1065}};
    for (const Case& c : cases) {
        auto* ui = make<MUIComponent>("Ui", 1, 0.5f);
        ui->setAligment(A::TOP_RIGHT, c.margin);
        EXPECT_NEAR(rightEdge(*ui), c.right, 0.01f) << c.margin.x;
        EXPECT_NEAR(topEdge(*ui), c.top, 0.01f) << c.margin.y;
        driver->engine().destroyImmediate(ui->gameObject());
    }
}

TEST_F(AlignmentTest, SetAligmentWithoutMarginDiscardsTheOldOne) {
    start(1280, 720);
    auto* ui = make<MUIComponent>("Ui", 1, 0.5f);
    ui->setAligment(A::TOP_RIGHT, {-20, -10});
    ui->setAligment(A::TOP_RIGHT);
    EXPECT_EQ(ui->aligmentPadding, (eng::Vec2{0, 0}));
    EXPECT_NEAR(rightEdge(*ui), 1280, 0.01f);
    EXPECT_NEAR(topEdge(*ui), 720, 0.01f);
}

TEST_F(AlignmentTest, DeepCornerKeptOnlyWhenItFitsBesideTheBanner) {
    start(1280, 720); // limit: (1280 - 720) / 2 = 280 pixels, 2.8 units
    // The limit itself still fits: 2.8 units stay in the deep corner with the bottom edge at 0,
    // while 2.81 units (281 pixels) fall back to the plain corner, whose bottom edge is above the
    // banner at 112.5.
    struct Case {
        float width;
        A expected;
        float bottom;
    } cases[] = {
        {2.8f, A::BOTTOM_RIGHT_DEEP, 0}, {2.81f, A::BOTTOM_RIGHT, 112.5f}, {0.5f, A::BOTTOM_RIGHT_DEEP, 0}};
    for (const Case& c : cases) {
        auto* ui = make<MUIComponent>("Ui", c.width, 0.5f);
        ui->setAligment(A::BOTTOM_RIGHT_DEEP);
        EXPECT_EQ(ui->aligment, c.expected) << c.width;
        EXPECT_NEAR(bottomEdge(*ui), c.bottom, 0.01f) << c.width;
        EXPECT_NEAR(rightEdge(*ui), 1280, 0.01f) << c.width;
        driver->engine().destroyImmediate(ui->gameObject());
    }
}

TEST_F(AlignmentTest, PortraitDemotesDeepCornersForGood) {
    start(720, 1280);
    auto* ui = make<MUIComponent>("Ui", 0.5f, 0.5f);
    ui->setAligment(A::BOTTOM_LEFT_DEEP);
    // The demotion is written into the field itself, so the deep type is lost and the later
    // OnResize() has just BOTTOM_LEFT to work from.
    EXPECT_EQ(ui->aligment, A::BOTTOM_LEFT);
    EXPECT_NEAR(bottomEdge(*ui), 112.5f, 0.01f);

    screen(1280, 720); // back to landscape, where the narrow element would fit beside the banner
    ui->OnResize();
    EXPECT_EQ(ui->aligment, A::BOTTOM_LEFT);
    EXPECT_NEAR(bottomEdge(*ui), 112.5f, 0.01f);
}

TEST_F(AlignmentTest, CenterFollowsTheGameArea) {
    struct Case {
        int w, h;
        float cx, cy;
    } cases[] = {
        {1280, 720, 640, 303.75f}, // game area (160, 0, 960, 607.5)
        {1024, 768, 512, 324},     // (0, 0, 1024, 648)
        {720, 1280, 360, 640},     // (0, 160, 720, 960)
        {720, 1000, 360, 433.75f}, // shrunk: (34.6875, 0, 650.625, 867.5)
    };
    start(1280, 720);
    for (const Case& c : cases) {
        screen(c.w, c.h);
        // Made after the screen change, so no resize call is needed, and off the centre, so an
        // alignment that did nothing would fail.
        auto* ui = make<MUIComponent>("Ui", 1, 1, {2, 2, 0});
        ui->setAligment(A::CENTER);
        const eng::Vec2 at = centre(*ui);
        EXPECT_NEAR(at.x, c.cx, 0.01f) << c.w << "x" << c.h;
        EXPECT_NEAR(at.y, c.cy, 0.01f) << c.w << "x" << c.h;
        driver->engine().destroyImmediate(ui->gameObject());
    }
}

TEST_F(AlignmentTest, DepthNeverChanges) {
    start(1280, 720);
    // A depth other than 0 is needed to notice an alignment that overwrites z along with x and y.
    auto* ui = make<MUIComponent>("Ui", 1, 1, {0, 0, 4});
    ui->setAligment(A::TOP_LEFT);
    EXPECT_FLOAT_EQ(ui->transform().position().z, 4);
}

class CountingUi : public MUIComponent {
  public:
    int inits = 0;
    void OnInit() override { ++inits; }
};

TEST_F(AlignmentTest, StartUpAlignsThenInitialisesOnce) {
    start(1280, 720);
    auto* ui = make<CountingUi>("Ui", 1, 0.5f);
    // Set directly on the field, as scene data would be, so it is the start-up that has to apply
    // it. A 100 pixel wide element at the left edge then has its centre at x = 50.
    ui->aligment = A::TOP_LEFT;
    driver->frames(3);
    EXPECT_EQ(ui->inits, 1);
    EXPECT_NEAR(topEdge(*ui), 720, 0.01f);
    EXPECT_NEAR(centre(*ui).x, 50, 0.01f);
}

} // namespace
