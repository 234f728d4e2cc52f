/*
 * Checks a DragScroller, which lays copies of pictures on a ring of places and turns them one
 * place at a time. carousel() builds and starts one in the camera-only scene; a test then calls a
 * turn handler, taps an arrow or drags over the strip, settle() runs frames until is_in_move
 * drops, and front() and expectOnPlaces() read the result. Place 0 is the front: a right turn
 * brings the last picture there, a left turn the second. The camera shows 7.2 units on 720 pixels,
 * so 100 screen pixels are one world unit.
 */
#include "TouchFixture.h"
#include "input/DragScroller.h"
#include "ui/MButton.h"
#include "ui/MSprite.h"

#include <string>
#include <vector>

namespace {

// A picture is known by its index here. Items are filled in this order, so picture k starts on
// place k and front() gives 0 until the first turn.
const char* const kScenes[] = {"img/newart/scene1", "img/newart/scene2", "img/newart/scene3",
                               "img/newart/scene4"};

class CarouselTest : public TouchFixture {
  protected:
    // A scroller at `pos` with the default fields and n of the four scene pictures, started.
    DragScroller* carousel(size_t n = 4, eng::Vec3 pos = {}) {
        eng::GameObject* root = engine().createObject("Carousel");
        root->transform().setPosition(pos);
        // The scroller fits this collider to the strip between the arrows when it starts, so no
        // size is set here.
        root->addComponent<eng::BoxCollider2D>();
        auto* s = root->addComponent<DragScroller>();
        // n must not exceed 4, the length of kScenes.
        for (size_t i = 0; i < n; ++i)
            s->items.push_back(eng::SpriteRef::load(kScenes[i]));
        s->leftarrow = arrow("LeftBtn", "img/ui/arrow_left", root);
        s->rightarrow = arrow("RightBtn", "img/ui/arrow_right", root);
        // The ring's pictures are copies of this template, so it has to carry both the renderer
        // and the MSprite that the checks read from each copy.
        eng::GameObject* tpl = engine().createTemplate("Picture");
        tpl->addComponent<eng::SpriteRenderer>();
        tpl->addComponent<MSprite>();
        s->sprite = tpl;
        // Tests read points and objects as soon as they have the scroller, so its fields are all
        // assigned before this frame, which starts it and builds the ring.
        driver->frames(1);
        return s;
    }
    eng::GameObject* arrow(const std::string& name, const std::string& picture, eng::GameObject* parent) {
        eng::GameObject* a = engine().createObject(name, &parent->transform());
        auto* sr = a->addComponent<eng::SpriteRenderer>();
        sr->setSprite(eng::SpriteRef::load(picture));
        sr->setSortingLayerName("ui");
        // The pictures share the "ui" layer with orders up to 3 in a ring of four, so 5 keeps an
        // arrow drawn over them.
        sr->sortingOrder = 5;
        a->addComponent<eng::BoxCollider2D>();
        a->addComponent<MButton>();
        return a;
    }
    // Which of the pictures is at the front (index into kScenes), -1 when none matches.
    static int front(const DragScroller& s) {
        // A turn reorders objects so that objects[0] is again the copy on the front place; its
        // sprite path then tells which scene arrived there.
        const std::string& path = s.objects[0]->getComponent<eng::SpriteRenderer>()->sprite().path;
        for (int i = 0; i < 4; ++i)
            if (path == kScenes[i]) return i;
        return -1;
    }
    static int order(const eng::GameObject* o) {
        return o->getComponent<eng::SpriteRenderer>()->sortingOrder;
    }
    void settle(DragScroller& s) {
        // Returns at once when no turn is running, so it may also follow a drag that was too
        // short. The limit is 60 frames, and a failed ASSERT leaves only this helper: the calling
        // test goes on.
        ASSERT_TRUE(driver->until([&] { return !s.is_in_move; }, 60));
    }
    // Every copy stands on its place with the place's alpha and scale.
    static void expectOnPlaces(const DragScroller& s, const char* what) {
        // Holds only at rest: objects[k] belongs to points[k], but during a turn the copies are
        // still on their way.
        for (size_t k = 0; k < s.objects.size(); ++k) {
            const auto* m = s.objects[k]->getComponent<MSprite>();
            EXPECT_NEAR(m->x(), s.points[k].x, 1e-4f) << what << " place " << k;
            EXPECT_NEAR(m->y(), s.points[k].y, 1e-4f) << what << " place " << k;
            EXPECT_NEAR(m->alpha(), s.y_to_alpha(s.points[k].y), 1e-4f) << what << " place " << k;
            EXPECT_NEAR(m->scaleX(), s.y_to_scale(s.points[k].y), 1e-4f) << what << " place " << k;
        }
    }
};

TEST_F(CarouselTest, DefaultRingOfFourPlacesPicturesArrowsAndTheDragStrip) {
    DragScroller* s = carousel();
    ASSERT_EQ(s->points.size(), 4u);
    ASSERT_EQ(s->objects.size(), 4u);
    // Each place is a quarter turn on from the one before, starting at the bottom: 2 units
    // sideways and 0.2 up or down from the centre. The lowest place is the front.
    const eng::Vec2 places[] = {{0, -0.2f}, {2, 0}, {0, 0.2f}, {-2, 0}};
    // Both values depend on the height of the place alone. The side places lie halfway between
    // front and back, so they get (1 + 0.5) / 2 = 0.75 and (1 + 0.3) / 2 = 0.65.
    const float alphas[] = {1, 0.75f, 0.5f, 0.75f}, scales[] = {1, 0.65f, 0.3f, 0.65f};
    const int orders[] = {3, 2, 1, 0};
    for (size_t k = 0; k < 4; ++k) {
        EXPECT_NEAR(s->points[k].x, places[k].x, 1e-5f) << k;
        EXPECT_NEAR(s->points[k].y, places[k].y, 1e-5f) << k;
        const eng::GameObject* o = s->objects[k];
        const auto* m = o->getComponent<MSprite>();
        EXPECT_NEAR(m->x(), places[k].x, 1e-5f) << k;
        EXPECT_NEAR(m->y(), places[k].y, 1e-5f) << k;
        EXPECT_NEAR(m->alpha(), alphas[k], 1e-5f) << k;
        EXPECT_NEAR(m->scaleX(), scales[k], 1e-5f) << k;
        EXPECT_NEAR(m->scaleY(), scales[k], 1e-5f) << k;
        EXPECT_EQ(order(o), orders[k]) << k;
        EXPECT_EQ(o->getComponent<eng::SpriteRenderer>()->sortingLayerName(), "ui") << k;
        EXPECT_EQ(o->getComponent<eng::SpriteRenderer>()->sprite().path, kScenes[k]) << k;
        EXPECT_EQ(o->transform().parent(), &s->transform()) << k;
    }
    // The front picture is 6 units wide, an arrow 1: each arrow sits Radius beyond its edge.
    EXPECT_NEAR(s->leftarrow->transform().position().x, -5.5f, 1e-4f);
    // Half the picture, the radius and half the arrow: 3 + 2 + 0.5 = 5.5.
    EXPECT_NEAR(s->rightarrow->transform().position().x, 5.5f, 1e-4f);
    EXPECT_NEAR(s->leftarrow->transform().position().y, -0.2f, 1e-5f);
    EXPECT_NEAR(s->rightarrow->transform().position().y, -0.2f, 1e-5f);
    const auto* bc = s->gameObject().getComponent<eng::BoxCollider2D>();
    // The strip ends at the inner edges of the arrows: 5.5 - 0.5 = 5 on either side of the middle,
    // 10 in all. It is centred on the front picture, hence the offset of -0.2.
    EXPECT_NEAR(bc->size.x, 10, 1e-4f);
    EXPECT_NEAR(bc->size.y, 1.2f, 1e-4f);
    EXPECT_NEAR(bc->offset.x, 0, 1e-6f);
    EXPECT_NEAR(bc->offset.y, -0.2f, 1e-5f);
}

TEST_F(CarouselTest, PlacesAndDepthFollowTheScrollerWhereverItStands) {
    DragScroller* s = carousel(4, {1, 2, 0});
    // Places are world positions: with the scroller at (1, 2) the front is at 2 - 0.2 = 1.8 and
    // the right-hand place at 1 + 2 = 3.
    EXPECT_NEAR(s->points[0].y, 1.8f, 1e-5f);
    EXPECT_NEAR(s->points[1].x, 3, 1e-5f);
    // The argument is a world height too. 1.8 is the front here and 2.2 the back, so the same call
    // gives other results once the scroller stands elsewhere.
    EXPECT_NEAR(s->y_to_alpha(1.8f), 1, 1e-5f);
    EXPECT_NEAR(s->y_to_scale(2.2f), 0.3f, 1e-5f);
    // Moved after set-up: the next turn lays the ring out around the new position.
    s->transform().setPosition({-1, 0, 0});
    s->right_arrow_onclick_handler();
    settle(*s);
    EXPECT_NEAR(s->points[0].x, -1, 1e-5f);
    EXPECT_NEAR(s->points[0].y, -0.2f, 1e-5f);
    expectOnPlaces(*s, "after moving");
}

TEST_F(CarouselTest, OtherRingSizesDrawFrontMostLast) {
    // A higher order draws later, so the front has the highest. The lowest is not 0 for every
    // size: one picture gets 1 and a pair gets 2 and 1.
    struct Case {
        size_t n;
        std::vector<int> orders;
    } cases[] = {{1, {1}}, {2, {2, 1}}, {3, {2, 1, 0}}};
    for (const Case& c : cases) {
        DragScroller* s = carousel(c.n);
        for (size_t k = 0; k < c.n; ++k)
            EXPECT_EQ(order(s->objects[k]), c.orders[k]) << "n " << c.n << " k " << k;
        // Each case builds its own ring at the same spot, so the old one goes before the next is
        // made.
        engine().destroyImmediate(s->gameObject());
    }
}

TEST_F(CarouselTest, ArrowsTurnOnePlaceAndASecondClickDuringATurnIsDropped) {
    struct Case {
        const char* name;
        bool right;
        int clicks;
        int front;
    } cases[] = {{"right once", true, 1, 3},
                 {"right twice within 0.2 s", true, 2, 3},
                 {"left once", false, 1, 1},
                 {"left twice within 0.2 s", false, 2, 1}};
    for (const Case& c : cases) {
        DragScroller* s = carousel();
        eng::GameObject* arrow = c.right ? s->rightarrow : s->leftarrow;
        // Taken before the taps, so the time checks below cover the taps as well as the turn.
        const float start = engine().time();
        for (int i = 0; i < c.clicks; ++i)
            driver->tap(screenOf(*arrow));
        // Makes sure the second tap really fell inside the turn; a later one would rightly start
        // another turn and the case would prove nothing.
        ASSERT_LT(engine().time() - start, 0.2f) << c.name;
        EXPECT_TRUE(s->is_in_move) << c.name;
        EXPECT_EQ(s->is_next_button_pressed, c.right) << c.name;
        settle(*s);
        // Leaves room for one turn but not for two in a row, so a click that was kept for later
        // would show here as well as in the front picture.
        EXPECT_LE(engine().time() - start, 0.3f) << c.name;
        EXPECT_EQ(front(*s), c.front) << c.name;
        expectOnPlaces(*s, c.name);
        const int orders[] = {3, 2, 1, 0};
        for (size_t k = 0; k < 4; ++k)
            EXPECT_EQ(order(s->objects[k]), orders[k]) << c.name << " k " << k;
        engine().destroyImmediate(s->gameObject());
    }
}

TEST_F(CarouselTest, ATurnDrawsInIndexOrderForItsFirstHalfThenByTheNewPlaces) {
    DragScroller* s = carousel();
    std::vector<eng::GameObject*> before = s->objects;
    s->right_arrow_onclick_handler();
    // At 0.05 s the turn is in its first half: the drawing order is the plain index, lowest for
    // the old front picture, and objects is not yet reordered.
    driver->frames(1, 0.05f);
    for (size_t k = 0; k < 4; ++k)
        EXPECT_EQ(order(before[k]), static_cast<int>(k)) << "first half " << k;
    EXPECT_EQ(s->objects, before);
    driver->frames(2, 0.05f); // 0.15 s: past the half
    EXPECT_TRUE(s->is_in_move);
    // Past the half the list is already rotated although the copies still move: the last picture
    // is now at index 0, the old front at index 1, and the orders follow the new places.
    EXPECT_EQ(s->objects[0], before[3]);
    EXPECT_EQ(s->objects[1], before[0]);
    EXPECT_EQ(order(s->objects[0]), 3);
    driver->frames(2, 0.05f);
    EXPECT_FALSE(s->is_in_move);
}

TEST_F(CarouselTest, ASinglePictureStaysInFrontAndStillBlocksForTheWholeTurn) {
    DragScroller* s = carousel(1);
    const float start = engine().time();
    s->right_arrow_onclick_handler();
    // The steps put the second request at 0.1 s, in the middle of the turn, and the next check at
    // 0.15 s, when the turn must still be running.
    driver->frames(1, 0.1f);
    s->left_arrow_onclick_handler(); // dropped: a turn is under way
    driver->frames(1, 0.05f);
    EXPECT_TRUE(s->is_in_move);
    settle(*s);
    // A turn started or restarted at 0.1 s would still be running at 0.25 s and push the end to
    // this limit or beyond.
    EXPECT_LT(engine().time() - start, 0.3f); // the dropped request started no second turn
    EXPECT_EQ(front(*s), 0);
    expectOnPlaces(*s, "single");
    EXPECT_NEAR(s->objects[0]->getComponent<MSprite>()->y(), -0.2f, 1e-5f);
}

// Drags over the strip between the arrows, in screen pixels from its middle, with the front
// picture after each leg (-1: the drag is still held and nothing turned).
TEST_F(CarouselTest, DragsTurnByTheirLengthAndTheSignOfX) {
    // The target is an offset from the press point, not from the leg before: {120, 0} then {160,
    // 0} moves 40 pixels further, for a drag of 160 in all.
    struct Leg {
        eng::Vec2 to;
        int front;
    };
    struct Case {
        const char* name;
        bool touchable;
        std::vector<Leg> legs;
    } cases[] = {
        {"120 to the left turns back", true, {{{-120, 0}, 1}}},
        {"120 to the right waits for 150", true, {{{120, 0}, 0}, {{160, 0}, 3}}},
        {"100 to the left is not enough", true, {{{-100, 0}, 0}}},
        {"mostly vertical, slightly right", true, {{{10, 200}, 3}}},
        {"mostly vertical, slightly left", true, {{{-10, -200}, 1}}},
        {"not touchable", false, {{{-120, 0}, 0}, {{200, 0}, 0}}},
    };
    for (const Case& c : cases) {
        DragScroller* s = carousel();
        s->is_touchable = c.touchable;
        // The strip's middle lies 0.2 below the scroller, at the height of the front picture.
        const eng::Vec2 start = screenOf(s->gameObject().transform().position() + eng::Vec3{0, -0.2f, 0});
        driver->press(start);
        driver->frames(1);
        eng::Vec2 at = start;
        for (const Leg& leg : c.legs) {
            const eng::Vec2 from = at;
            for (int i = 1; i <= 10; ++i) {
                // Ten steps of one frame each, so the scroller sees the drag grow as it would
                // under a finger. For the leg from 120 to 160 the steps are 124, 128 and so on up
                // to 160.
                at = from + (start + leg.to - from) * (static_cast<float>(i) / 10.f);
                driver->moveTo(at);
                driver->frames(1);
            }
            // The pointer stays down between legs, so the next leg lengthens the same drag after
            // any turn has ended.
            settle(*s);
            EXPECT_EQ(front(*s), leg.front) << c.name << " to " << leg.to.x << "," << leg.to.y;
        }
        driver->release(at);
        driver->frames(1);
        engine().destroyImmediate(s->gameObject());
    }
}

TEST_F(CarouselTest, ALongDragTurnsAgainEachTimeItCoversTheThresholdAnew) {
    DragScroller* s = carousel();
    const eng::Vec2 start = screenOf(eng::Vec3{0, -0.2f, 0});
    driver->press(start);
    driver->frames(1);
    // 3 x 110 pixels to the left, each leg given time to finish its turn.
    for (int leg = 1; leg <= 3; ++leg) {
        // Offsets of -110, -220 and -330 from the press. Each leg alone is long enough to turn
        // left, so the length has to be counted afresh after every turn.
        driver->moveTo(start + eng::Vec2{-110.f * static_cast<float>(leg), 0});
        driver->frames(1);
        settle(*s);
    }
    EXPECT_EQ(front(*s), 3); // three places back: 0 -> 1 -> 2 -> 3
    driver->release(start);
    driver->frames(1);
}

TEST_F(CarouselTest, ArrowsStillTurnWhenDragsAreOff) {
    DragScroller* s = carousel();
    // Switches off drags only; the arrows go through their own handlers.
    s->is_touchable = false;
    driver->tap(screenOf(*s->leftarrow));
    settle(*s);
    EXPECT_EQ(front(*s), 1);
}

// The carousel from its template file, placed in a bare scene: it turns by its arrows and drags.
TEST_F(CarouselTest, TheCarouselTemplateTurnsByItsArrowsAndDrags) {
    eng::GameObject* t = engine().loadTemplate("templates/carousel");
    ASSERT_NE(t, nullptr);
    ASSERT_NE(engine().instantiate(*t, {0, -1, 0}, 0, nullptr), nullptr);
    driver->frames(1);
    DragScroller* s = engine().findObjectOfType<DragScroller>();
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->objects.size(), 4u);
    ASSERT_TRUE(driver->tapObject("CarouselRightBtn"));
    settle(*s);
    EXPECT_EQ(front(*s), 3);
    const eng::Vec2 mid = screenOf(s->transform().position() + eng::Vec3{0, -0.1f, 0});
    // From picture 3 a left turn moves one index on and wraps round: 3 -> 0.
    driver->drag(mid, mid + eng::Vec2{-120, 0});
    settle(*s);
    EXPECT_EQ(front(*s), 0);
}

} // namespace
